#include "platform/timers.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace quillo::platform {
namespace {

class TimersTest : public ::testing::Test {
  protected:
    // Advances the clock, then runs one system period.
    void TickAfter(int64_t ms) {
        clock.Advance(ms);
        timers.Tick();
    }

    ManualClock clock;
    Timers timers{clock};
};

struct BoundaryCase {
    int64_t interval;
    int64_t elapsed;
    bool fires;
};

void PrintTo(const BoundaryCase& c, std::ostream* out) {
    *out << "interval " << c.interval << ", elapsed " << c.elapsed;
}

class IntervalBoundaryTest : public TimersTest,
                             public ::testing::WithParamInterface<BoundaryCase> {};

TEST_P(IntervalBoundaryTest, FiresOnlyOnceStartPlusIntervalIsBehindNow) {
    int fired = 0;
    IntervalTimer timer(timers, [&] { ++fired; });
    timer.Arm(GetParam().interval);
    TickAfter(GetParam().elapsed);
    EXPECT_EQ(fired, GetParam().fires ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, IntervalBoundaryTest,
                         ::testing::Values(BoundaryCase{2000, 1999, false},
                                           BoundaryCase{2000, 2000, false},
                                           BoundaryCase{2000, 2001, true},
                                           BoundaryCase{0, 0, false}, BoundaryCase{0, 1, true},
                                           BoundaryCase{-50, 1, true}));

TEST_F(TimersTest, FiringRestartsTheIntervalFromThatTick) {
    int fired = 0;
    IntervalTimer timer(timers, [&] { ++fired; });
    timer.Arm(200);
    TickAfter(201);
    timers.Tick();  // same tick count again
    EXPECT_EQ(fired, 1);
    TickAfter(200);  // start 201 + 200 is not behind 401
    EXPECT_EQ(fired, 1);
    TickAfter(1);
    EXPECT_EQ(fired, 2);
}

TEST_F(TimersTest, ReArmingSetsIntervalAndStartAnew) {
    int fired = 0;
    IntervalTimer timer(timers, [&] { ++fired; });
    timer.Arm(2000);
    TickAfter(1500);
    timer.Arm(300);
    EXPECT_EQ(timer.Interval(), 300);
    TickAfter(300);
    EXPECT_EQ(fired, 0);
    TickAfter(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, DisarmStopsUntilTheNextArm) {
    int fired = 0;
    IntervalTimer timer(timers, [&] { ++fired; });
    timer.Arm(100);
    timer.Disarm();
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(timers.AnyRunning());
    EXPECT_EQ(timer.Interval(), 100);
    TickAfter(1000);
    EXPECT_EQ(fired, 0);

    timer.Arm(100);
    EXPECT_TRUE(timer.Running());
    TickAfter(101);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, ResumeRestartsExactlyTheTimersThatRan) {
    int fired_a = 0, fired_b = 0, fired_c = 0, fired_d = 0;
    IntervalTimer a(timers, [&] { ++fired_a; });
    IntervalTimer b(timers, [&] { ++fired_b; });
    IntervalTimer never_armed(timers, [&] { ++fired_c; });
    IntervalTimer disarmed(timers, [&] { ++fired_d; });
    a.Arm(100);
    b.Arm(100);
    disarmed.Arm(100);
    disarmed.Disarm();

    timers.SuspendAll();
    timers.SuspendAll();  // a second suspend must not forget the first one's timers
    EXPECT_FALSE(timers.AnyRunning());
    EXPECT_TRUE(a.Suspended());
    EXPECT_FALSE(disarmed.Suspended());
    TickAfter(1000);
    EXPECT_EQ(fired_a + fired_b, 0);
    b.Disarm();  // its owner stops it meanwhile

    timers.ResumeAll();
    EXPECT_TRUE(a.Running());
    EXPECT_FALSE(b.Running());
    EXPECT_FALSE(never_armed.Running());
    EXPECT_FALSE(disarmed.Running());

    TickAfter(100);  // a restarted at 1000, so 1100 is not yet past its interval
    EXPECT_EQ(fired_a, 0);
    TickAfter(1);
    EXPECT_EQ(fired_a, 1);
    EXPECT_EQ(fired_b + fired_c + fired_d, 0);
}

TEST_F(TimersTest, ArmingWhileSuspendedRunsAtOnceAndResumeLeavesItsStart) {
    int fired = 0;
    IntervalTimer timer(timers, [&] { ++fired; });
    timer.Arm(100);
    timers.SuspendAll();
    clock.Advance(50);
    timer.Arm(60);
    EXPECT_TRUE(timer.Running());
    clock.Advance(50);
    timers.ResumeAll();  // must not move the start from 50 to 100
    TickAfter(11);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimersTest, HandlerMayDisarmItself) {
    int fired = 0;
    IntervalTimer* self = nullptr;
    IntervalTimer timer(timers, [&] {
        ++fired;
        self->Disarm();
    });
    self = &timer;
    timer.Arm(10);
    TickAfter(11);
    TickAfter(11);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timers.AnyRunning());
}

TEST_F(TimersTest, HandlerMayDestroyItselfAndALaterTimerAndCreateANewOne) {
    int fired_first = 0, fired_destroyer = 0, fired_later = 0, fired_survivor = 0,
        fired_created = 0;
    std::vector<std::string> notes;
    IntervalTimer first(timers, [&] { ++fired_first; });
    std::unique_ptr<IntervalTimer> destroyer, later, created;
    // The note is held by the handler itself: it must stay valid after the handler destroys its
    // own timer, until the handler returns.
    destroyer = std::make_unique<IntervalTimer>(timers, [&, note = std::string(64, 'd')] {
        ++fired_destroyer;
        later.reset();
        created = std::make_unique<IntervalTimer>(timers, [&] { ++fired_created; });
        created->Arm(10);
        destroyer.reset();
        notes.push_back(note);
    });
    later = std::make_unique<IntervalTimer>(timers, [&] { ++fired_later; });
    IntervalTimer survivor(timers, [&] { ++fired_survivor; });
    first.Arm(10);
    destroyer->Arm(10);
    later->Arm(10);
    survivor.Arm(10);

    TickAfter(11);
    EXPECT_EQ(fired_first, 1);
    EXPECT_EQ(fired_destroyer, 1);
    EXPECT_EQ(notes, (std::vector<std::string>{std::string(64, 'd')}));
    EXPECT_EQ(fired_later, 0);
    EXPECT_EQ(fired_survivor, 1);  // not skipped because two timers before it went away
    EXPECT_EQ(fired_created, 0);   // armed during this tick with start = now

    TickAfter(11);
    EXPECT_EQ(fired_first, 2);
    EXPECT_EQ(fired_survivor, 2);
    EXPECT_EQ(fired_created, 1);
}

TEST_F(TimersTest, NestedTickInsideAHandlerKeepsTheOuterTickSound) {
    // The first handler runs a nested loop (as a modal dialog would) that ticks again; a handler in
    // the nested tick destroys a timer the outer tick has not reached yet.
    int fired_outer = 0, fired_b = 0, fired_c = 0;
    std::unique_ptr<IntervalTimer> c;
    IntervalTimer a(timers, [&] {
        if (++fired_outer == 1) TickAfter(200);
    });
    IntervalTimer b(timers, [&] {
        ++fired_b;
        c.reset();
    });
    c = std::make_unique<IntervalTimer>(timers, [&] { ++fired_c; });
    a.Arm(100);
    b.Arm(100);
    c->Arm(100);

    TickAfter(101);
    EXPECT_EQ(fired_outer, 2);
    EXPECT_EQ(fired_b, 1);  // fired in the nested tick; its new start is ahead of the outer tick
    EXPECT_EQ(fired_c, 0);
}

TEST_F(TimersTest, SystemPeriodRunsWhileAnyTimerRuns) {
    std::vector<bool> activity;
    timers.SetActivityHook([&](bool running) { activity.push_back(running); });
    int fired = 0;
    IntervalTimer a(timers, [&] { ++fired; });
    IntervalTimer b(timers, [] {});
    EXPECT_FALSE(timers.NextTickDue());
    EXPECT_FALSE(timers.RunDue());

    a.Arm(150);
    b.Arm(1000);
    EXPECT_EQ(timers.NextTickDue(), 100);
    clock.Advance(99);
    EXPECT_FALSE(timers.RunDue());
    clock.Advance(1);
    EXPECT_TRUE(timers.RunDue());
    EXPECT_EQ(timers.NextTickDue(), 200);
    EXPECT_EQ(fired, 0);  // 0 + 150 is not behind 100

    clock.Advance(1000);  // a late caller gets one period, not ten
    EXPECT_TRUE(timers.RunDue());
    EXPECT_FALSE(timers.RunDue());
    EXPECT_EQ(timers.NextTickDue(), 1200);
    EXPECT_EQ(fired, 1);

    a.Disarm();
    EXPECT_TRUE(timers.NextTickDue());
    b.Disarm();
    EXPECT_FALSE(timers.NextTickDue());
    EXPECT_EQ(activity, (std::vector<bool>{true, false}));
}

TEST(TimersLifetimeTest, TimerOutlivingItsTimersIsDetached) {
    ManualClock clock;
    auto timers = std::make_unique<Timers>(clock);
    IntervalTimer timer(*timers, [] {});
    timer.Arm(100);
    timers.reset();
    EXPECT_FALSE(timer.Running());
    timer.Arm(100);
    EXPECT_FALSE(timer.Running());
}

}  // namespace
}  // namespace quillo::platform
