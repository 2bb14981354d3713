// The installer's command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillo::setup {

enum class InstallerAction { kInstall, kUninstall, kHelp };

struct InstallOptions {
    InstallerAction action = InstallerAction::kInstall;
    std::string prefix;    // --prefix, made absolute; empty when not given
    bool system = false;   // --system
    std::string language;  // --language tag; empty: the setup library asks
    std::string package;   // --from, made absolute; empty: the installer's own folder
};

inline constexpr std::string_view kInstallerUsageText =
    "usage: quillo-install [--prefix DIR | --system] [--language eng|it|fr|rus|ger] [--from DIR]\n"
    "       quillo-install --uninstall [--prefix DIR | --system]\n"
    "Installs the Quillo messenger into DIR (default ~/.local/opt/quillo, with --system\n"
    "/opt/quillo) with a menu entry, or removes it again. Without --language the interface\n"
    "language is asked for: in a dialog when a display is available, otherwise on the terminal.\n"
    "--from names the folder holding the package's files (default: the installer's own folder).\n";

// None, with the reason in error, for arguments that do not fit the usage. Relative folders are
// taken from current_folder.
std::optional<InstallOptions> ParseInstallOptions(const std::vector<std::string_view>& arguments,
                                                  const std::string& current_folder,
                                                  std::string& error);

}  // namespace quillo::setup
