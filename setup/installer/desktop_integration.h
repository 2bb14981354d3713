// What a Linux desktop needs to list the installed messenger in its application menu: a desktop
// entry and an icon in the hicolor theme, per user or system-wide.
#pragma once

#include <string>
#include <string_view>

namespace quillo::setup {

struct DesktopPaths {
    std::string entry;  // .../applications/quillo.desktop
    std::string icon;   // .../icons/hicolor/48x48/apps/quillo.png
};

// Under $XDG_DATA_HOME (default ~/.local/share).
DesktopPaths UserDesktopPaths();
// Under /usr/local/share, where software installed outside the package manager puts its entries.
DesktopPaths SystemDesktopPaths();

// The entry for an install folder. It names the folder, so that uninstalling one folder never
// removes the entry of another install.
std::string DesktopEntryText(std::string_view install_folder);

// Writes the entry and copies icon_source to the icon's place; false when either fails.
bool InstallDesktopEntry(const DesktopPaths& paths, std::string_view install_folder,
                         const std::string& icon_source);

// Removes the entry and the icon when the entry belongs to install_folder; true when removed.
bool RemoveDesktopEntry(const DesktopPaths& paths, std::string_view install_folder);

}  // namespace quillo::setup
