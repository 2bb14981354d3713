// The language question as a dialog: dialog 101 with the five languages in its spinner list and
// an "OK" soft key. It answers with the list's selection when OK is pressed or the dialog is
// closed.
#pragma once

#include <cstdint>
#include <optional>

#include "lang/resource_library.h"

namespace quillo::setup {

// What the dialog answers when it cannot ask: its soft-key bar could not be made.
inline constexpr int kNoLanguage = -1;

// Runs dialog 101 of resources modally; a QApplication must exist. owner_window is the native id
// of the window the dialog belongs to, 0 for none. When menu bar 102 cannot be made the user is
// told "Can't create menu" and the answer is kNoLanguage.
int RunLanguageDialog(const lang::ResourceLibrary& resources, uintptr_t owner_window);

// The same with the setup library's own resources, making a QApplication for the time of the
// dialog when the process has none. None when a Qt application without widgets runs here.
std::optional<int> AskLanguageInDialog(uintptr_t owner_window);

}  // namespace quillo::setup
