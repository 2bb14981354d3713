/*
 * Decides whether a path may serve as an install folder and returns either its normalised form or
 * the reason for refusing it. CheckInstallFolder judges the text of the path, with $HOME for
 * comparison. CheckExistingInstallFolder applies it twice, before and after links are resolved, so
 * that a link leading to a refused folder is refused too.
 */
#include "setup/install_folder.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace quillo::setup {
namespace {

// path without repeated or trailing slashes; parts counts its parts.
std::string Normalised(std::string_view path, int& parts, bool& dot_part) {
    std::string out;
    parts = 0;
    dot_part = false;
    size_t i = 0;
    // For "//opt//quillo/" the loop appends "/opt", then "/quillo", and leaves parts at 2.
    while (i < path.size()) {
        while (i < path.size() && path[i] == '/') ++i;
        // Only trailing slashes were left, so there is no further part to add.
        if (i == path.size()) break;
        const size_t end = path.find('/', i);
        const std::string_view part = path.substr(i, end == std::string_view::npos ? end : end - i);
        if (part == "." || part == "..") dot_part = true;
        out += '/';
        out += part;
        ++parts;
        i += part.size();
    }
    // A path made of slashes alone has no parts and becomes "/".
    return out.empty() ? "/" : out;
}

bool HasControlCharacter(std::string_view path) {
    for (const char c : path) {
        // char may be signed: without the cast, UTF-8 bytes from 0x80 up would be negative and
        // count as control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

// folder is home or one of its ancestors (both normalised).
bool IsHomeOrAbove(const std::string& folder) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return false;
    int parts = 0;
    bool dot_part = false;
    const std::string normal_home = Normalised(home, parts, dot_part);
    // The slash test keeps "/home/an" from counting as a folder above "/home/ann": the prefix
    // matches, but the next character is 'n'.
    return normal_home == folder || (normal_home.size() > folder.size() &&
                                     normal_home.compare(0, folder.size(), folder) == 0 &&
                                     normal_home[folder.size()] == '/');
}

FolderCheck Refused(FolderRefusal refusal) { return FolderCheck{std::string(), refusal}; }

}  // namespace

FolderCheck CheckInstallFolder(std::string_view path) {
    // Has to come first, because front() and back() below must not be called on an empty path.
    if (path.empty()) return Refused(FolderRefusal::kEmpty);
    if (path.front() != '/') return Refused(FolderRefusal::kNotAbsolute);
    if (HasControlCharacter(path)) return Refused(FolderRefusal::kControlCharacter);
    // The registry store trims its values: the recorded folder would be another one.
    if (path.back() == ' ') return Refused(FolderRefusal::kTrailingSpace);
    // Longer paths would be cut short by the C library; a cut path names another folder.
    if (path.size() >= PATH_MAX) return Refused(FolderRefusal::kTooLong);
    int parts = 0;
    bool dot_part = false;
    std::string folder = Normalised(path, parts, dot_part);
    if (dot_part) return Refused(FolderRefusal::kDotPart);
    // "/opt" has one part and is refused, "/opt/quillo" has two and passes. The root is caught
    // here, since the prefix test in IsHomeOrAbove does not recognise "/" as lying above
    // "/home/ann".
    if (parts < 2) return Refused(FolderRefusal::kTooHigh);
    if (IsHomeOrAbove(folder)) return Refused(FolderRefusal::kHomeOrAbove);
    return FolderCheck{std::move(folder), FolderRefusal::kNone};
}

FolderCheck CheckExistingInstallFolder(std::string_view path) {
    FolderCheck written = CheckInstallFolder(path);
    if (!written) return written;
    // Given a null buffer, realpath allocates the result with malloc, so it is released with free.
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        ::realpath(written.folder.c_str(), nullptr), &std::free);
    if (!resolved) return Refused(FolderRefusal::kMissing);
    // The resolved path must pass the same rules: a link "/opt/quillo" that leads to "/usr" is
    // refused as too high.
    return CheckInstallFolder(resolved.get());
}

std::string_view RefusalReason(FolderRefusal refusal) {
    switch (refusal) {
        case FolderRefusal::kNone:
            return "the folder is fine";
        case FolderRefusal::kEmpty:
            return "no folder given";
        case FolderRefusal::kNotAbsolute:
            return "the folder must be an absolute path";
        case FolderRefusal::kDotPart:
            return "the folder's path must not contain \".\" or \"..\"";
        case FolderRefusal::kControlCharacter:
            return "the folder's path contains a control character";
        case FolderRefusal::kTrailingSpace:
            return "the folder's path must not end in a space";
        case FolderRefusal::kTooLong:
            return "the folder's path is too long";
        case FolderRefusal::kTooHigh:
            return "the root folder and the folders just below it are never install folders";
        case FolderRefusal::kHomeOrAbove:
            return "the home folder and the folders above it are never install folders";
        case FolderRefusal::kMissing:
            return "there is no such folder";
    }
    return "unknown refusal";
}

std::string DefaultUserInstallFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return std::string();
    std::string folder(home);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/.local/opt/quillo";
}

}  // namespace quillo::setup
