/*
 * Carries out an installation or a removal, calling the setup library before and after the work on
 * the files. RunInstall makes its checks first, then copies the files, records the folder and adds
 * the menu entry; failures in these steps are counted and handed to InstallExit instead of
 * stopping the run. RunUninstall goes by the recorded folder and deletes the package's files
 * between UninstallInit and UninstallExit. RunInstall also calls it to undo an installation when
 * the library asks for that.
 */
#include "setup/installer/installer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "platform/registry.h"
#include "setup/file_copy.h"
#include "setup/install_folder.h"
#include "setup/install_record.h"
#include "setup/installer/package_contents.h"
#include "setup/installer/setup_library.h"
#include "setup/language_table.h"
#include "setup/path_text.h"

namespace quillo::setup {
namespace {

constexpr std::string_view kName = "quillo-install: ";

bool IsRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool MakeInstallFolder(const std::string& folder) {
    std::error_code error;
    // A folder that already exists is no error for create_directories, so installing over an
    // earlier installation passes.
    std::filesystem::create_directories(folder, error);
    return !error && std::filesystem::is_directory(folder, error);
}

// The setup library of the first folder that has one.
std::unique_ptr<SetupLibrary> LoadSetupLibrary(std::initializer_list<std::string> folders,
                                               std::ostream& err) {
    std::string error;
    for (const std::string& folder : folders) {
        const std::string path = JoinPath(folder, QUILLO_SETUP_LIBRARY_NAME);
        // A folder without the library is passed over, but a library that is there and fails to
        // load ends the search: later folders are not tried.
        if (!IsRegularFile(path)) continue;
        if (std::unique_ptr<SetupLibrary> library = SetupLibrary::Load(path, error)) return library;
        err << kName << error << '\n';
        return nullptr;
    }
    err << kName << "no setup library " << QUILLO_SETUP_LIBRARY_NAME << " found\n";
    return nullptr;
}

// The library's calls take the folder as UTF-16, while a Linux file name may hold bytes that are
// not UTF-8, so the conversion can fail. Both callers convert before they change anything.
std::optional<std::u16string> InterfaceText(const std::string& folder, std::ostream& err) {
    std::optional<std::u16string> text = Utf16FromUtf8(folder);
    if (!text) err << kName << "the folder's name is not UTF-8 text\n";
    return text;
}

}  // namespace

int RunInstall(const InstallerSettings& settings, std::ostream& out, std::ostream& err) {
    const FolderCheck folder = CheckInstallFolder(settings.folder);
    if (!folder) {
        err << kName << "cannot install into \"" << settings.folder
            << "\": " << RefusalReason(folder.refusal) << '\n';
        return kInstallerFailed;
    }
    const std::optional<std::u16string> folder_text = InterfaceText(folder.folder, err);
    if (!folder_text) return kInstallerFailed;
    const std::vector<std::string> missing = MissingPackageFiles(settings.package);
    if (!missing.empty()) {
        err << kName << "the package in " << settings.package << " lacks:";
        for (const std::string& name : missing) err << ' ' << name;
        err << '\n';
        return kInstallerFailed;
    }
    const std::unique_ptr<SetupLibrary> library = LoadSetupLibrary({settings.package}, err);
    if (!library) return kInstallerFailed;
    // An empty language skips the call and leaves the choice to the library; a negative result
    // means that it does not know the tag.
    if (!settings.language.empty() && library->SetLanguage(settings.language) < 0) {
        err << kName << "the setup library does not know the language " << settings.language
            << '\n';
        return kInstallerUsage;
    }

    platform::RegistryStore registry(settings.registry);
    // Has to be read before RecordInstallDir below, after which each installation would look like
    // a repeated one.
    const bool previously_installed = RecordedInstallDir(registry).has_value();
    if (library->InstallInit(previously_installed, *folder_text) != QUILLO_INSTALL_INIT_CONTINUE) {
        err << kName << "the setup library cancelled the installation\n";
        return kInstallerFailed;
    }
    out << "Installing Quillo into " << folder.folder << '\n';
    // From here on a failed step is counted and the run goes on, so that InstallExit gets the
    // totals of all steps.
    InstallFailures failures;
    if (!MakeInstallFolder(folder.folder)) {
        ++failures.dirs;
        err << kName << "cannot make the folder " << folder.folder << '\n';
    }
    for (const PackageFile& file : PackageFiles()) {
        const std::string source = JoinPath(settings.package, file.name);
        // Only optional files can be skipped here; a missing required file is counted as a failed
        // copy.
        if (!file.required && !IsRegularFile(source)) {
            out << "  (" << file.name << " is not in this package)\n";
            continue;
        }
        if (!CopyFileReplacing(source, JoinPath(folder.folder, file.name))) {
            ++failures.files;
            err << kName << "cannot copy " << file.name << '\n';
        }
    }
    if (!RecordInstallDir(registry, folder.folder)) {
        ++failures.reg_vals;
        err << kName << "cannot record the install folder in " << settings.registry << '\n';
    }
    if (!InstallDesktopEntry(settings.desktop, folder.folder,
                             JoinPath(settings.package, kIconFile))) {
        ++failures.shortcuts;
        err << kName << "cannot write the menu entry " << settings.desktop.entry
            << " or its icon\n";
    }
    if (library->InstallExit(*folder_text, failures) == QUILLO_INSTALL_EXIT_UNINSTALL) {
        err << kName << "the setup library asked to undo the installation\n";
        // With folder_named set, RunUninstall refuses when the record still names another folder,
        // instead of emptying that one. The installation counts as failed however the undo ends.
        InstallerSettings undo = settings;
        undo.folder = folder.folder;
        undo.folder_named = true;
        RunUninstall(undo, out, err);
        return kInstallerFailed;
    }
    // Tested after InstallExit and apart from the counts: even a run without counted failures
    // fails when this file is not in the folder.
    if (!IsRegularFile(JoinPath(folder.folder, kResourceLibraryName))) {
        err << kName << "no language library was put in place as " << kResourceLibraryName << '\n';
        return kInstallerFailed;
    }
    if (failures.Total() != 0) return kInstallerFailed;
    out << "Quillo is installed in " << folder.folder << '\n';
    return kInstallerDone;
}

int RunUninstall(const InstallerSettings& settings, std::ostream& out, std::ostream& err) {
    platform::RegistryStore registry(settings.registry);
    const std::optional<std::string> recorded = RecordedInstallDir(registry);
    // A recorded folder takes the place of settings.folder. If the caller named one, both must
    // agree once normalised, so "/opt/quillo/" matches a recorded "/opt/quillo".
    std::string wanted = settings.folder;
    if (recorded) {
        // Uninstall_Init empties the recorded folder: another one named here would be surprised.
        if (settings.folder_named &&
            CheckInstallFolder(*recorded).folder != CheckInstallFolder(settings.folder).folder) {
            err << kName << "Quillo is recorded as installed in \"" << *recorded << "\", not in \""
                << settings.folder << "\"\n";
            return kInstallerFailed;
        }
        wanted = *recorded;
    }
    // written is the path before links are resolved, folder the one after. RunInstall puts the
    // unresolved path into the menu entry, so the entry is looked up by written, while files are
    // deleted through folder.
    const FolderCheck written = CheckInstallFolder(wanted);
    const FolderCheck folder = CheckExistingInstallFolder(wanted);
    if (!folder) {
        // kMissing is returned only after the path's text has passed the checks, so written.folder
        // is filled in below.
        if (folder.refusal != FolderRefusal::kMissing) {
            err << kName << "will not uninstall from \"" << wanted
                << "\": " << RefusalReason(folder.refusal) << '\n';
            return kInstallerFailed;
        }
        // Nothing left to empty; the menu entry and the record go.
        RemoveDesktopEntry(settings.desktop, written.folder);
        ForgetInstallDir(registry);
        out << "Quillo is not installed in " << written.folder << '\n';
        return kInstallerDone;
    }
    const std::optional<std::u16string> folder_text = InterfaceText(folder.folder, err);
    if (!folder_text) return kInstallerFailed;
    // The library in the install folder comes first; the one in own_folder is tried only when the
    // install folder has none.
    const std::unique_ptr<SetupLibrary> library =
        LoadSetupLibrary({folder.folder, settings.own_folder}, err);
    if (!library) return kInstallerFailed;
    // The setup library goes by the record, which must name the folder emptied here.
    if (!recorded && !RecordInstallDir(registry, folder.folder)) {
        err << kName << "cannot record the install folder in " << settings.registry << '\n';
        return kInstallerFailed;
    }
    if (library->UninstallInit(*folder_text) != QUILLO_UNINSTALL_INIT_CONTINUE) {
        err << kName << "the setup library cancelled the removal\n";
        // Only a record made just above is taken back; one that was there before stays, so the
        // removal can be tried again.
        if (!recorded) ForgetInstallDir(registry);
        return kInstallerFailed;
    }
    // The result of unlink is ignored, because an optional file may never have been installed and
    // others may already be gone.
    for (const PackageFile& file : PackageFiles())
        ::unlink(JoinPath(folder.folder, file.name).c_str());
    RemoveDesktopEntry(settings.desktop, written.folder);
    library->UninstallExit();
    int result = kInstallerDone;
    // rmdir removes only an empty folder. Whatever is left inside keeps the folder in place, and
    // that does not change the result.
    if (::rmdir(folder.folder.c_str()) != 0) {
        out << "  (" << folder.folder << " still holds folders of its own and stays)\n";
    }
    // The record goes last, so a removal that stopped earlier can still find its folder on the
    // next run.
    if (!ForgetInstallDir(registry)) {
        err << kName << "cannot remove the install folder's record from " << settings.registry
            << '\n';
        result = kInstallerFailed;
    }
    out << "Quillo is removed from " << folder.folder << '\n';
    return result;
}

}  // namespace quillo::setup
