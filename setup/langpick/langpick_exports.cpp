// langpick.so: the entry points an installer calls (setup/setup_entry_points.h).
//
// Install_Exit asks for the interface language and places its library as resourcelib.dll. It
// asks in this order: the language a script named through Install_SetLanguage; the dialog when
// the environment names a display; otherwise a numbered list on the terminal.
// Uninstall_Init empties the folder recorded as "InstallDir" (the per-user default folder when
// nothing is recorded); like the handheld's setup library it goes by the record, not by the
// folder it is handed.
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <type_traits>

#include "platform/registry.h"
#include "setup/dialog/language_dialog.h"
#include "setup/display_check.h"
#include "setup/folder_emptying.h"
#include "setup/install_folder.h"
#include "setup/language_placement.h"
#include "setup/language_table.h"
#include "setup/path_text.h"
#include "setup/setup_entry_points.h"
#include "setup/terminal_choice.h"

#define QUILLO_SETUP_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace quillo::setup;

// Set by Install_SetLanguage; -1 while nobody named a language.
int named_language = -1;

int ChooseLanguage(QuilloSetupWindow parent) {
    if (named_language >= 0) return named_language;
    if (HasDisplay()) {
        if (const std::optional<int> answer =
                AskLanguageInDialog(reinterpret_cast<uintptr_t>(parent)))
            return *answer;
    }
    return AskLanguageOnTerminal(std::cin, std::cout);
}

}  // namespace

QUILLO_SETUP_EXPORT int32_t Install_Init(QuilloSetupWindow, int32_t, int32_t, const char16_t*) {
    return QUILLO_INSTALL_INIT_CONTINUE;
}

QUILLO_SETUP_EXPORT int32_t Install_Exit(QuilloSetupWindow parent, const char16_t* install_dir,
                                         uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    const std::optional<std::string> path = Utf8FromUtf16(install_dir);
    if (!path) return QUILLO_INSTALL_EXIT_DONE;
    const FolderCheck folder = CheckInstallFolder(*path);
    if (!folder) return QUILLO_INSTALL_EXIT_DONE;
    // The language is asked for even when a file then fails: the installer is told "done" anyway.
    PlaceLanguageLibrary(folder.folder, ChooseLanguage(parent));
    return QUILLO_INSTALL_EXIT_DONE;
}

QUILLO_SETUP_EXPORT int32_t Uninstall_Init(QuilloSetupWindow, const char16_t*) {
    EmptyRecordedInstallFolder(quillo::platform::RegistryStore::DefaultPath(),
                               DefaultUserInstallFolder());
    return QUILLO_UNINSTALL_INIT_CONTINUE;
}

QUILLO_SETUP_EXPORT int32_t Uninstall_Exit(QuilloSetupWindow) { return QUILLO_UNINSTALL_EXIT_DONE; }

QUILLO_SETUP_EXPORT int32_t Install_SetLanguage(const char* tag) {
    named_language = tag != nullptr ? LanguageIndexByTag(tag) : -1;
    return named_language;
}

// The definitions keep the types the callers' function pointers have.
static_assert(std::is_same_v<decltype(&Install_Init), QuilloInstallInit>);
static_assert(std::is_same_v<decltype(&Install_Exit), QuilloInstallExit>);
static_assert(std::is_same_v<decltype(&Uninstall_Init), QuilloUninstallInit>);
static_assert(std::is_same_v<decltype(&Uninstall_Exit), QuilloUninstallExit>);
static_assert(std::is_same_v<decltype(&Install_SetLanguage), QuilloInstallSetLanguage>);
