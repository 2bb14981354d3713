// Which folders may be install folders. Uninstalling deletes every file in the install folder,
// and the folder's name comes from a file the user can edit, so a folder is checked before
// anything is copied into it or deleted from it: it must be an absolute path of at least two
// levels without "." or ".." parts or control characters, and neither the home folder nor above it.
#pragma once

#include <string>
#include <string_view>

namespace quillo::setup {

enum class FolderRefusal {
    kNone,
    kEmpty,
    kNotAbsolute,
    kDotPart,  // a "." or ".." part
    kControlCharacter,
    kTrailingSpace,  // the registry store would not keep it
    kTooLong,
    kTooHigh,      // the root or a folder just below it
    kHomeOrAbove,  // the home folder or one that holds it
    kMissing,      // (existing folders only) no folder of that name
};

struct FolderCheck {
    std::string folder;  // without repeated or trailing slashes; empty when refused
    FolderRefusal refusal = FolderRefusal::kNone;

    explicit operator bool() const { return refusal == FolderRefusal::kNone; }
};

// Checks the path as written.
FolderCheck CheckInstallFolder(std::string_view path);
// Checks the path, then the folder it names once links are followed; the folder must exist.
FolderCheck CheckExistingInstallFolder(std::string_view path);

// A sentence for the user.
std::string_view RefusalReason(FolderRefusal refusal);

// The per-user install folder, ~/.local/opt/quillo; empty when $HOME is not an absolute path.
std::string DefaultUserInstallFolder();
inline constexpr std::string_view kSystemInstallFolder = "/opt/quillo";

}  // namespace quillo::setup
