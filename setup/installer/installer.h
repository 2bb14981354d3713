// The installer's two jobs, in the order a package installer does them: installing copies the
// package into the install folder between the setup library's Install_Init and Install_Exit and
// records the folder; uninstalling calls Uninstall_Init, removes the package's files, calls
// Uninstall_Exit and forgets the folder.
#pragma once

#include <ostream>
#include <string>

#include "setup/installer/desktop_integration.h"

namespace quillo::setup {

struct InstallerSettings {
    std::string package;        // the folder holding the package's files
    std::string folder;         // the install folder as asked for
    bool folder_named = false;  // asked for on the command line rather than by default
    std::string language;       // a language tag, or empty to let the setup library ask
    std::string registry;       // the registry store's file
    DesktopPaths desktop;
    std::string own_folder;  // the running installer's folder
};

inline constexpr int kInstallerDone = 0;
inline constexpr int kInstallerFailed = 1;
inline constexpr int kInstallerUsage = 2;

// Progress goes to out, problems to err. Returns one of the codes above.
int RunInstall(const InstallerSettings& settings, std::ostream& out, std::ostream& err);
int RunUninstall(const InstallerSettings& settings, std::ostream& out, std::ostream& err);

}  // namespace quillo::setup
