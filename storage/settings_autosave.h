// Saves the settings soon after they change, so that a program killed or crashed loses at most
// the last moment's changes. A burst of changes becomes one save: the first change arms a timer
// and the save runs when it fires, so the file is written at most once per kDelayMs.
#pragma once

#include <functional>

#include "platform/timers.h"
#include "storage/settings_store.h"

namespace quillo {

class SettingsAutosave {
  public:
    static constexpr int64_t kDelayMs = 200;
    // Told the result of every save this object makes.
    using Report = std::function<void(const SettingsSaveResult&)>;

    // Hooks into store, which must outlive this object.
    SettingsAutosave(SettingsStore& store, platform::Timers& timers, Report report);
    // Saves what is still waiting and unhooks.
    ~SettingsAutosave();
    SettingsAutosave(const SettingsAutosave&) = delete;
    SettingsAutosave& operator=(const SettingsAutosave&) = delete;

    bool Pending() const { return timer_.Running(); }
    // Saves now if a change is waiting.
    void Flush();

  private:
    void SaveNow();

    SettingsStore& store_;
    Report report_;
    platform::IntervalTimer timer_;
};

}  // namespace quillo
