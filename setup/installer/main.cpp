// quillo-install: installs the Quillo messenger from its package folder into an install folder,
// or removes it again, calling the setup library langpick.so as a handheld's package installer
// calls a package's setup library. See kInstallerUsageText for the command line.
#include <unistd.h>

#include <climits>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "lang/resource_library.h"
#include "platform/registry.h"
#include "setup/install_folder.h"
#include "setup/installer/desktop_integration.h"
#include "setup/installer/install_options.h"
#include "setup/installer/installer.h"

namespace {

using namespace quillo::setup;

std::string CurrentFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const std::optional<InstallOptions> options =
        ParseInstallOptions(arguments, CurrentFolder(), error);
    if (!options) {
        std::cerr << "quillo-install: " << error << '\n' << kInstallerUsageText;
        return kInstallerUsage;
    }
    if (options->action == InstallerAction::kHelp) {
        std::cout << kInstallerUsageText;
        return kInstallerDone;
    }
    InstallerSettings settings;
    settings.own_folder = quillo::lang::ProgramFolder();
    settings.package = options->package.empty() ? settings.own_folder : options->package;
    settings.folder_named = !options->prefix.empty() || options->system;
    settings.folder = !options->prefix.empty() ? options->prefix
                      : options->system        ? std::string(kSystemInstallFolder)
                                               : DefaultUserInstallFolder();
    settings.language = options->language;
    settings.registry = quillo::platform::RegistryStore::DefaultPath();
    settings.desktop = options->system ? SystemDesktopPaths() : UserDesktopPaths();
    return options->action == InstallerAction::kUninstall
               ? RunUninstall(settings, std::cout, std::cerr)
               : RunInstall(settings, std::cout, std::cerr);
}
