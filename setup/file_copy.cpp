#include "setup/file_copy.h"

#include <sys/stat.h>

#include <optional>

#include "platform/files.h"

namespace quillo::setup {

bool CopyFileReplacing(const std::string& source, const std::string& target) {
    struct stat status {};
    if (::stat(source.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    // One byte more than allowed tells a file that is too large from one that fits exactly.
    const std::optional<std::string> content =
        platform::ReadFileLimited(source, kMostFileBytes + 1);
    if (!content || content->size() > kMostFileBytes) return false;
    return WriteFileReplacing(target, *content, status.st_mode & 0777);
}

bool WriteFileReplacing(const std::string& target, std::string_view content, mode_t mode) {
    if (content.size() > kMostFileBytes) return false;
    // The platform writes its files private (0600); an installed file is opened up afterwards.
    return platform::ReplaceFile(target, content) && ::chmod(target.c_str(), mode) == 0;
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace quillo::setup
