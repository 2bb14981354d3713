/*
 * Saves the settings and turns the outcome into a message and a yes or no for closing.
 */
#include "ui/dialogs/settings_save.h"

#include "lang/resource_ids.h"

namespace quillo::ui {

bool SaveSettingsFromDialog(SettingsStore& settings, const ShowMessage& show) {
    if (!settings.Persistent()) return true;  // nowhere to save, nothing lost by closing
    const SettingsSaveResult saved = settings.Save();
    // A failed write returns here, so one save shows at most one message.
    if (!saved.written) {
        show(res::kStrSettingsNotSaved, platform::MessageIcon::kStop);
        return false;
    }
    if (saved.newly_unstored) show(res::kStrPasswordNotStored, platform::MessageIcon::kExclamation);
    return true;
}

}  // namespace quillo::ui
