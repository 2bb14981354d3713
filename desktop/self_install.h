// Installing the tool for the current user: a copy in ~/.local/bin and a desktop entry for
// cabinet files, so file managers offer the tool in their "Open with" menu.
#pragma once

#include <string>

namespace deskferry {

struct SelfInstallPaths {
    std::string program;        // ~/.local/bin/deskferry
    std::string desktop_entry;  // ~/.local/share/applications/deskferry.desktop
};

// From $HOME (and $XDG_DATA_HOME for the desktop entry).
SelfInstallPaths DefaultSelfInstallPaths();

// Whether "Install" makes sense: not when the copy exists already or is the running program.
bool CanSelfInstall(const std::string& running_program, const SelfInstallPaths& paths);

// Copies the running program and writes the desktop entry; false when either fails.
bool SelfInstall(const std::string& running_program, const SelfInstallPaths& paths);

inline constexpr const char* kInstalledMessage =
    "Deskferry successfully installed.\n\nSelect CAB file to install, right click \nand choose "
    "SendTo -> Deskferry.";

}  // namespace deskferry
