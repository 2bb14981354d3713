// What the window program tells the user about the settings file: stored passwords that could
// not be read at start, and saves that failed (a failure once, until a save succeeds again).
#pragma once

#include "storage/settings_autosave.h"
#include "storage/settings_store.h"
#include "ui/common/ui_messages.h"

namespace quillo::ui {

void ShowUnreadablePasswords(const SettingsStore& settings, UiMessages& messages);

// A report for SettingsAutosave that shows what went wrong.
SettingsAutosave::Report SaveFailureReport(UiMessages& messages);

}  // namespace quillo::ui
