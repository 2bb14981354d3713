// The save at the end of a settings dialog (account, options, sounds).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/qt/message_box.h"
#include "storage/settings_store.h"

namespace quillo::ui {

using ShowMessage = std::function<void(uint32_t string_id, platform::MessageIcon icon)>;

// Saves the settings. False, once the failure has been shown, when the file could not be written:
// the dialog then stays open with what the user entered. A password that could not be stored
// safely is told too, but the dialog may close: it is kept in memory for this run.
bool SaveSettingsFromDialog(SettingsStore& settings, const ShowMessage& show);

}  // namespace quillo::ui
