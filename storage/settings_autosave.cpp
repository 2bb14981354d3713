/*
 * Turns a burst of store changes into one delayed save: the first change arms the timer, later
 * ones leave it running, and SaveNow runs from the timer or from Flush.
 */
#include "storage/settings_autosave.h"

namespace quillo {

SettingsAutosave::SettingsAutosave(SettingsStore& store, platform::Timers& timers, Report report)
    : store_(store), report_(std::move(report)), timer_(timers, [this] { SaveNow(); }) {
    store_.SetChangeHook([this] {
        if (!timer_.Running()) timer_.Arm(kDelayMs);
    });
}

SettingsAutosave::~SettingsAutosave() {
    // Unhooked first, so the store holds no callback into an object being destroyed.
    store_.SetChangeHook({});
    Flush();
}

void SettingsAutosave::Flush() {
    if (timer_.Running()) SaveNow();
}

void SettingsAutosave::SaveNow() {
    timer_.Disarm();
    if (!store_.Unsaved()) return;  // saved meanwhile by someone else
    const SettingsSaveResult result = store_.Save();
    if (report_) report_(result);
}

}  // namespace quillo
