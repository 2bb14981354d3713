/*
 * Checks that the manual clock moves only by explicit calls, that the system clock gives plausible
 * values, and that the default loop and its timers share the default clock.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include "platform/main_loop.h"

namespace quillo::platform {
namespace {

TEST(ManualClockTest, MovesOnlyWhenTold) {
    ManualClock clock(500);
    EXPECT_EQ(clock.TickCount(), 500);
    clock.Advance(250);
    EXPECT_EQ(clock.TickCount(), 750);
    clock.SetTick(10);
    EXPECT_EQ(clock.TickCount(), 10);

    const LocalTime noon{2024, 2, 4, 29, 12, 0, 0, 0};
    clock.SetLocalTime(noon);
    // Local time is held apart from the tick, so a minute's advance leaves noon as it was.
    clock.Advance(60000);
    EXPECT_EQ(clock.Now(), noon);
}

TEST(SystemClockTest, TicksNeverGoBackAndLocalTimeIsInRange) {
    SystemClock clock;
    const int64_t first = clock.TickCount();
    // Two reads may fall in the same tick, so equality passes.
    EXPECT_GE(clock.TickCount(), first);

    const LocalTime now = clock.Now();
    EXPECT_GE(now.year, 2000);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.day_of_week, 6);
    EXPECT_GE(now.day, 1);
    EXPECT_LE(now.day, 31);
    EXPECT_LE(now.hour, 23);
    EXPECT_LE(now.minute, 59);
    EXPECT_LE(now.second, 59);
    EXPECT_LE(now.milliseconds, 999);
}

TEST(DefaultsTest, TheProgramLoopRunsOnTheSystemClock) {
    // Compares addresses: an equal but separate clock would fail.
    EXPECT_EQ(&DefaultLoop().clock(), &DefaultClock());
    EXPECT_EQ(&DefaultLoop().timers().clock(), &DefaultClock());
}

}  // namespace
}  // namespace quillo::platform
