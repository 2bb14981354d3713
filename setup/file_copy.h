// Putting files in place in an install folder, through the platform's file replacement: a
// temporary file beside the target, flushed and renamed over it, so that an interrupted install
// leaves the old file or the new one, never a part. A link at the target's name is replaced,
// never written through.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace quillo::setup {

// The largest file of a package.
inline constexpr size_t kMostFileBytes = size_t{1} << 30;

// Copies the content and permission bits of the regular file source to target, replacing it.
bool CopyFileReplacing(const std::string& source, const std::string& target);

// Replaces target with content, then gives it the permission bits mode (whatever the umask).
bool WriteFileReplacing(const std::string& target, std::string_view content, mode_t mode);

// folder + "/" + name, without doubling a trailing slash of folder.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace quillo::setup
