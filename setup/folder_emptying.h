// Uninstalling empties the install folder of what the messenger created after the install.
// Only entries directly in the folder are deleted: subfolders and what they hold stay, and a link
// is removed without touching what it points to.
#pragma once

#include <string>

#include "setup/install_folder.h"

namespace quillo::setup {

// Deletes the files directly in folder, which must already have passed CheckExistingInstallFolder.
// Returns how many were deleted.
int DeleteFilesIn(const std::string& folder);

struct Emptying {
    FolderCheck folder;          // the folder, or why it was refused (then nothing was deleted)
    bool from_registry = false;  // false: the value was missing and the default folder was used
    int removed = 0;
};

// The folder recorded in the registry store at registry_path, or default_folder when nothing is
// recorded; emptied when it passes the checks.
Emptying EmptyRecordedInstallFolder(const std::string& registry_path,
                                    const std::string& default_folder);

}  // namespace quillo::setup
