// Reading and writing the messenger's own files.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillo::platform {

// Creates the folder (and its parents) when missing; new folders get the given mode.
bool EnsureFolder(const std::string& path, unsigned mode = 0700);

// At most max_bytes of the file; nothing when it cannot be opened.
std::optional<std::string> ReadFileLimited(const std::string& path, size_t max_bytes);

// Replaces the file's content so that a crash or a full disk at any point leaves either the old
// or the new content whole: the bytes go to a temporary file in the same folder, which is flushed
// to disk and renamed over the old one. New files get the given mode.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, unsigned mode = 0600);

// Test seam: called after the temporary file is written and flushed, before the rename; returning
// false abandons the save there, as a crash at that moment would.
void SetBeforeRenameHookForTesting(bool (*hook)(const std::string& temporary_path));

}  // namespace quillo::platform
