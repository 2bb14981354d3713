/*
 * Turns problems with stored settings into message boxes, either directly at start or through a
 * callback handed to the autosave.
 */
#include "ui/app/settings_save_notices.h"

#include "lang/resource_ids.h"
#include "ui/common/ui_text.h"

namespace quillo::ui {

void ShowUnreadablePasswords(const SettingsStore& settings, UiMessages& messages) {
    const lang::ResourceLibrary& library = messages.Library();
    for (const int32_t service : settings.UnreadablePasswords()) {
        messages.ShowText(LibraryText(library, res::kStrPasswordUnreadableBefore) +
                              ServiceNameText(service) +
                              LibraryText(library, res::kStrPasswordUnreadableAfter),
                          platform::MessageIcon::kExclamation);
    }
}

SettingsAutosave::Report SaveFailureReport(UiMessages& messages) {
    // The callback keeps a reference, so messages must outlive whoever holds the report.
    return [&messages](const SettingsSaveResult& result) {
        if (result.newly_unstored)
            messages.Show(res::kStrPasswordNotStored, platform::MessageIcon::kExclamation);
        // Both checks are independent: one result can bring up two messages, the password one
        // first.
        if (result.newly_failed)
            messages.Show(res::kStrSettingsNotSaved, platform::MessageIcon::kStop);
    };
}

}  // namespace quillo::ui
