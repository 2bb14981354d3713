/*
 * Checks the main loop's queue, nested runs, quitting, timers and posting from other threads. The
 * targets share one log, so its order is the delivery order across them, and reactions set on a
 * target post, cancel, quit or start a nested loop from inside a delivery. Timer periods follow a
 * clock that is moved by hand. Tests that call Run hold a Watchdog, so a lost quit shows up as a
 * wrong result.
 */
#include "platform/main_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillo::platform {
namespace {

// Logs the number of every message it receives, then runs its optional reaction.
class Target : public LoopTarget {
  public:
    explicit Target(std::vector<uint32_t>& log) : log_(log) {}

    void OnLoopMessage(const LoopMessage& message) override {
        // Logged before the reaction runs, so a nested loop started by the reaction already finds
        // this message in the log.
        log_.push_back(message.message);
        last = message;
        if (on_message) on_message(message);
    }

    std::function<void(const LoopMessage&)> on_message;
    LoopMessage last;

  private:
    std::vector<uint32_t>& log_;
};

// Ends a Run that would otherwise never return, so that a fault fails the test instead of hanging
// it. Waits on a condition variable, never on a timer.
class Watchdog {
  public:
    explicit Watchdog(MainLoop& loop) {
        thread_ = std::thread([this, &loop] {
            std::unique_lock lock(mutex_);
            // The predicate handles spurious wakeups and a done_ that was set before the wait
            // began. The wait yields false when 20 seconds pass with done_ still unset; Run then
            // returns -1, which no test expects.
            if (!released_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                loop.Quit(-1);
            }
        });
    }
    // done_ changes under the mutex, so the notification cannot fall between the thread's check
    // and its sleep. The join keeps the mutex, the condition variable and the loop alive for as
    // long as the thread uses them.
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        released_.notify_one();
        thread_.join();
    }

  private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool done_ = false;
    std::thread thread_;
};

class MainLoopTest : public ::testing::Test {
  protected:
    // The order of these members matters: the loop is built on the clock and the targets keep a
    // reference to log, so clock and log must be constructed first and destroyed later.
    ManualClock clock;
    MainLoop loop{clock};
    std::vector<uint32_t> log;
    Target a{log};
    Target b{log};
};

TEST_F(MainLoopTest, DeliversInPostingOrderAcrossTargets) {
    loop.Post(&a, 1);
    loop.Post(&b, 2, 77, -5);
    loop.Post(&a, 3);
    loop.Post(nullptr, 4);
    // The message for the null target is neither delivered nor counted, hence 3 and not 4.
    EXPECT_EQ(loop.ProcessPending(), 3u);
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(b.last.wparam, 77u);
    EXPECT_EQ(b.last.lparam, -5);
    EXPECT_EQ(loop.ProcessPending(), 0u);
}

TEST_F(MainLoopTest, MessagesPostedWhileDeliveringGoAfterTheQueuedOnes) {
    a.on_message = [&](const LoopMessage& m) {
        // The limit stops the chain: 1 posts 11, but 11 posts nothing further.
        if (m.message < 10) loop.Post(&a, m.message + 10);
    };
    loop.Post(&a, 1);
    loop.Post(&b, 2);
    // One call delivers what was queued when it began. Message 11, posted while 1 is handled,
    // waits for the second call.
    EXPECT_EQ(loop.ProcessPending(), 2u);
    EXPECT_EQ(loop.ProcessPending(), 1u);
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 11}));
}

TEST_F(MainLoopTest, CancelForDropsOnlyThatTargetsMessagesAndHandsThemBack) {
    loop.Post(&a, 1, 0, 100);
    loop.Post(&b, 2);
    loop.Post(&a, 3, 0, 300);
    loop.Post(&b, 4);
    std::vector<intptr_t> dropped;
    EXPECT_EQ(loop.CancelFor(&a, [&](const LoopMessage& m) { dropped.push_back(m.lparam); }), 2u);
    EXPECT_EQ(dropped, (std::vector<intptr_t>{100, 300}));
    loop.ProcessPending();
    EXPECT_EQ(log, (std::vector<uint32_t>{2, 4}));
}

TEST_F(MainLoopTest, TargetDestroyedDuringDeliveryGetsNothingMore) {
    auto doomed = std::make_unique<Target>(log);
    b.on_message = [&](const LoopMessage&) {
        // Cancelling has to come before the destruction, as message 3 still points to the target.
        // That message was queued before the current call began, so the cancel must also reach
        // messages this call has yet to deliver.
        loop.CancelFor(doomed.get());
        doomed.reset();
    };
    loop.Post(doomed.get(), 1);
    loop.Post(&b, 2);
    loop.Post(doomed.get(), 3);
    loop.Post(&a, 4);
    loop.ProcessPending();
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 4}));
}

TEST_F(MainLoopTest, NestedRunUntilDeliversTheFollowingMessagesInOrder) {
    a.on_message = [&](const LoopMessage& m) {
        if (m.message != 1) return;
        loop.Post(&a, 9);  // after everything already queued
        // The nested loop starts with only 1 in the log and must take over 2 and 3 from the
        // interrupted call before it gets to 9. That makes four entries, so it returns true and
        // 100 follows. The second ProcessPending below would reveal a message delivered twice.
        const bool done = loop.RunUntil([&] { return log.size() >= 4; }, 5000);
        log.push_back(done ? 100 : 0);
    };
    loop.Post(&a, 1);
    loop.Post(&b, 2);
    loop.Post(&a, 3);
    loop.ProcessPending();
    loop.ProcessPending();
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 3, 9, 100}));
}

TEST_F(MainLoopTest, QuitEndsTheInnermostRunOnly) {
    std::vector<int> results;
    a.on_message = [&](const LoopMessage& m) {
        if (m.message == 1) {
            // The inner Run delivers message 2, whose Quit(5) ends it, so 5 is recorded first.
            // Message 3 is then posted for the outer Run, which must still be going to deliver it
            // and return 7.
            results.push_back(loop.Run());  // a modal loop
            loop.Post(&a, 3);
        }
        if (m.message == 2) loop.Quit(5);
        if (m.message == 3) loop.Quit(7);
    };
    loop.Post(&a, 1);
    loop.Post(&a, 2);
    Watchdog watchdog(loop);
    results.push_back(loop.Run());
    EXPECT_EQ(results, (std::vector<int>{5, 7}));
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 3}));
}

TEST_F(MainLoopTest, QuitWithoutRunEndsTheNextRunAndIsUsedOnce) {
    loop.Quit(3);
    Watchdog watchdog(loop);
    EXPECT_EQ(loop.Run(), 3);
    loop.Post(&a, 1);
    a.on_message = [&](const LoopMessage&) { loop.Quit(4); };
    // If the earlier quit were still pending, this Run would return 3 again before the reaction
    // could ask for 4.
    EXPECT_EQ(loop.Run(), 4);
}

TEST_F(MainLoopTest, RunUntilGivesUpAtItsTimeoutWithoutSpinning) {
    // A pending Quit belongs to the surrounding Run: it must neither end RunUntil nor make it spin.
    loop.Quit(6);
    int checks = 0;
    EXPECT_FALSE(loop.RunUntil(
        [&] {
            ++checks;
            return false;
        },
        100));
    EXPECT_LT(checks, 10);
    Watchdog watchdog(loop);
    // Returning 6 shows that RunUntil left the pending quit in place.
    EXPECT_EQ(loop.Run(), 6);
}

TEST_F(MainLoopTest, WaitingWhileATimerRunsBlocksUntilThePeriodIsDue) {
    // The manual clock stands still, so no period ever becomes due; each wait lasts a full period.
    IntervalTimer timer(loop.timers(), [] {});
    timer.Arm(1000);
    int checks = 0;
    loop.RunUntil(
        [&] {
            ++checks;
            return false;
        },
        250);
    EXPECT_LT(checks, 20);
}

TEST_F(MainLoopTest, TimersTickEverySystemPeriodOfTheLoopsClock) {
    int fired = 0;
    IntervalTimer timer(loop.timers(), [&] {
        ++fired;
        loop.Post(&a, 42);
    });
    timer.Arm(2000);
    clock.Advance(2000);
    // ProcessPending counts a timer period as one, and the periods missed by time 2000 run as a
    // single one. At 2100 the start plus interval, 2000, is finally behind the clock and the timer
    // fires.
    EXPECT_EQ(loop.ProcessPending(), 1u);  // a period ran, but 0 + 2000 is not behind 2000
    EXPECT_EQ(fired, 0);
    clock.Advance(99);
    EXPECT_EQ(loop.ProcessPending(), 0u);  // next period is due at 2100
    clock.Advance(1);
    loop.ProcessPending();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(log.empty());  // posted by the handler: delivered by the next call
    EXPECT_EQ(loop.ProcessPending(), 1u);
    EXPECT_EQ(log, (std::vector<uint32_t>{42}));
}

TEST_F(MainLoopTest, PostsFromSeveralThreadsArriveInEachThreadsOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::atomic<int> wakes{0};
    // The counter is atomic so that it stays right even if the hook is called on several posting
    // threads at once.
    loop.SetWakeHook([&] { ++wakes; });
    std::vector<std::vector<intptr_t>> received(kThreads);
    // received and log change only during delivery, on the thread that runs the loop, so they need
    // no lock.
    a.on_message = [&](const LoopMessage& m) { received[m.wparam].push_back(m.lparam); };

    std::vector<std::thread> posters;
    posters.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) loop.Post(&a, 1, static_cast<uintptr_t>(t), i);
        });
    }
    const bool all = loop.RunUntil(
        [&] { return log.size() == static_cast<size_t>(kThreads) * kPerThread; }, 20000);
    // The joins come before the ASSERT because a failed ASSERT leaves the test at once, and
    // destroying a joinable std::thread ends the whole process. They also make sure that every
    // Post has returned before wakes is compared with 4 * 500 = 2000.
    for (std::thread& poster : posters) poster.join();

    ASSERT_TRUE(all);
    EXPECT_EQ(wakes.load(), kThreads * kPerThread);
    for (const std::vector<intptr_t>& sequence : received) {
        ASSERT_EQ(sequence.size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(sequence[i], i);
    }
}

TEST_F(MainLoopTest, QuitFromAnotherThreadWakesRun) {
    Watchdog watchdog(loop);
    std::thread quitter([&] {
        loop.Post(&a, 1);
        loop.Quit(9);
    });
    // The quit may come before or during this Run, and both must give 9. The log is not checked.
    EXPECT_EQ(loop.Run(), 9);
    quitter.join();
}

// The hook runs each time the queue has run dry, before the loop blocks; a message it posts is
// delivered without waiting.
TEST_F(MainLoopTest, IdleHookRunsOnceTheQueueIsEmptyBeforeBlocking) {
    Watchdog watchdog(loop);
    int idles = 0;
    // The first idle call logs 0 and posts 4, which keeps the loop going. Once 4 is delivered the
    // queue is empty again, and the second call logs another 0 and quits.
    loop.SetIdleHook([&] {
        log.push_back(0);
        if (++idles == 1) {
            loop.Post(&a, 4);
        } else {
            loop.Quit(7);
        }
    });
    loop.Post(&a, 1);
    loop.Post(&b, 2);
    loop.Post(&a, 3);
    EXPECT_EQ(loop.Run(), 7);
    EXPECT_EQ(log, (std::vector<uint32_t>{1, 2, 3, 0, 4, 0}));
}

}  // namespace
}  // namespace quillo::platform
