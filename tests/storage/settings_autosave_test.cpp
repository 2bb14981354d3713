// Saving soon after a change: one write for a burst, none without a change.
#include "storage/settings_autosave.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/timers.h"
#include "temp_folder.h"

namespace quillo {
namespace {

// Runs a real store on a temporary folder with a clock that moves only when Pass moves it, so no
// test waits in real time.
class SettingsAutosaveTest : public ::testing::Test {
  protected:
    SettingsStoreOptions Options() {
        SettingsStoreOptions options;
        options.use_secret_service = false;
        // Called at each step of writing the file; returning false makes that step fail. Writes
        // are counted at kCreateTemp, so an attempt that fails later at kWrite is counted too.
        options.file_fault = [this](platform::FileStep step) {
            if (step == platform::FileStep::kCreateTemp) ++writes;
            return !(disk_full && step == platform::FileStep::kWrite);
        };
        return options;
    }
    // Advances the clock period by period up to ms, as the loop would.
    void Pass(int64_t ms) {
        // Rounds up to whole periods, so the clock can end up to one period short of two past ms
        // only if ms is itself no multiple; timers run after each step.
        for (int64_t t = 0; t < ms; t += platform::Timers::kSystemPeriodMs) {
            clock.Advance(platform::Timers::kSystemPeriodMs);
            timers.RunDue();
        }
    }
    // As a later start reads the file.
    int Attempts() {
        // Opens a second store without the fault hook, so the value comes from the disk and writes
        // is not disturbed.
        SettingsStoreOptions plain;
        plain.use_secret_service = false;
        return static_cast<int>(SettingsStore(temp.root(), std::move(plain)).Attempts());
    }

    testing::TempFolder temp;
    platform::ManualClock clock;
    // Built from clock, which therefore has to be declared before it.
    platform::Timers timers{clock};
    int writes = 0;
    bool disk_full = false;
    std::vector<SettingsSaveResult> reports;
};

TEST_F(SettingsAutosaveTest, BurstOfChangesIsOneSaveShortlyAfter) {
    SettingsStore store(temp.root(), Options());
    SettingsAutosave autosave(store, timers, [this](const auto& r) { reports.push_back(r); });
    // No time passes between the changes, so they all fall within one delay.
    for (int i = 1; i <= 50; ++i) store.SetAttempts(i);
    EXPECT_TRUE(autosave.Pending());
    EXPECT_EQ(writes, 0);
    // One period beyond the delay, so the timer is due even if it fires on the tick after.
    Pass(SettingsAutosave::kDelayMs + platform::Timers::kSystemPeriodMs);
    EXPECT_EQ(writes, 1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0]);
    EXPECT_EQ(Attempts(), 50);

    // Nothing changes, nothing is written; a value set to what it was is no change.
    store.SetAttempts(50);
    Pass(1000);
    EXPECT_EQ(writes, 1);
}

TEST_F(SettingsAutosaveTest, ChangeWaitingAtTheEndIsSaved) {
    {
        SettingsStore store(temp.root(), Options());
        // Declared after the store, so it is destroyed first and can still save the waiting change
        // through it.
        SettingsAutosave autosave(store, timers, nullptr);
        store.SetAttempts(3);
        // 10 is what a store reads when no file holds a value.
        EXPECT_EQ(Attempts(), 10);  // not yet
    }
    EXPECT_EQ(Attempts(), 3);
}

TEST_F(SettingsAutosaveTest, FailureIsReportedOnceAndRetriedAtTheNextChange) {
    SettingsStore store(temp.root(), Options());
    SettingsAutosave autosave(store, timers, [this](const auto& r) { reports.push_back(r); });
    disk_full = true;
    store.SetAttempts(1);
    Pass(400);
    store.SetAttempts(2);
    Pass(400);
    ASSERT_EQ(reports.size(), 2u);
    // Only the first failure in a row is new; the second report below has written and newly_failed
    // both false.
    EXPECT_TRUE(reports[0].newly_failed);
    EXPECT_FALSE(reports[1].written);
    EXPECT_FALSE(reports[1].newly_failed);
    // Neither failed write left anything behind that a later start would read.
    EXPECT_EQ(Attempts(), 10);

    disk_full = false;
    store.SetAttempts(3);
    Pass(400);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[2]);
    EXPECT_EQ(Attempts(), 3);
}

}  // namespace
}  // namespace quillo
