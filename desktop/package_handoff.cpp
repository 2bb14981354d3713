/*
 * Checks a package, prepares a folder for it beside the installer and starts the installer on a
 * description file. The name, the installer and the stem are checked before anything is written,
 * and each of these refusals is reported through ui with its own result.
 */
#include "desktop/package_handoff.h"

#include <filesystem>
#include <system_error>

#include "desktop/package_file.h"
#include "platform/files.h"

namespace deskferry {

namespace fs = std::filesystem;

HandOffResult HandOffPackage(const std::string& package_path,
                             const quillo::platform::RegistryStore& registry,
                             InstallerRunner& runner, HandOffUi& ui) {
    const std::string file_name = fs::path(package_path).filename().string();
    if (!IsCabFileName(file_name)) {
        ui.Inform(kNotCabMessage);
        return HandOffResult::kNotCab;
    }
    const auto installer =
        registry.Get(quillo::platform::RegistryStore::kLocalMachine, kInstallerKey, "");
    std::error_code ec;
    // The order matters: the optional is dereferenced only once it is known to hold a value. The
    // error_code form returns false for a missing path instead of throwing.
    if (!installer || installer->empty() || !fs::is_regular_file(*installer, ec)) {
        ui.Inform(kNoInstallerMessage);
        return HandOffResult::kNoInstaller;
    }
    const std::string packed = PackedName(file_name);
    const std::string stem = PackageStem(packed);
    if (!IsSafeStem(stem)) {
        ui.Inform(kUnsafeNameMessage);
        return HandOffResult::kUnsafeName;
    }
    // With the installer /opt/apps/run, "My App.cab" gets the folder /opt/apps/MyApp and the
    // description MyApp.ini in it.
    const fs::path folder = fs::absolute(fs::path(*installer), ec).parent_path() / stem;
    fs::create_directories(folder, ec);
    fs::copy_file(package_path, folder / packed, fs::copy_options::overwrite_existing, ec);
    const fs::path description = folder / (stem + ".ini");
    if (!quillo::platform::ReplaceFile(description.string(), DescriptionFileText(stem, packed)))
        return HandOffResult::kFileError;
    // The installer's exit code is of no consequence: the tool ends with 0 whatever happened.
    runner.Run(*installer, {description.string()}, folder.string());
    return HandOffResult::kHandedOver;
}

}  // namespace deskferry
