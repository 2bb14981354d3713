// The program's main loop inside the Qt event loop: posted messages (from any thread, before or
// after the bridge exists, inside nested loops) and the interval timers' system period.
#include "platform/qt/qt_loop_bridge.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <thread>
#include <vector>

#include "qt_test_support.h"

namespace quillo::platform {
namespace {

using testing::WaitUntil;

class Recorder : public LoopTarget {
  public:
    void OnLoopMessage(const LoopMessage& message) override {
        received.push_back(message.message);
        if (on_message) on_message(message);
    }
    std::vector<uint32_t> received;
    std::function<void(const LoopMessage&)> on_message;
};

class QtLoopBridgeTest : public ::testing::Test {
  protected:
    ManualClock clock;
    MainLoop loop{clock};
    Recorder target;
};

TEST_F(QtLoopBridgeTest, DeliversMessagesPostedFromAnotherThreadInOrder) {
    QtLoopBridge bridge(loop);
    std::thread poster([this] {
        for (uint32_t i = 1; i <= 100; ++i) loop.Post(&target, i);
    });
    poster.join();
    ASSERT_TRUE(WaitUntil([&] { return target.received.size() == 100; }));
    for (uint32_t i = 0; i < 100; ++i) EXPECT_EQ(target.received[i], i + 1);
}

TEST_F(QtLoopBridgeTest, DeliversWhatWasPostedBeforeItExisted) {
    loop.Post(&target, 7);
    QtLoopBridge bridge(loop);
    EXPECT_TRUE(WaitUntil([&] { return target.received == std::vector<uint32_t>{7}; }));
}

TEST_F(QtLoopBridgeTest, DeliversInsideANestedQtLoop) {
    QtLoopBridge bridge(loop);
    // The first message runs a nested loop (as a modal dialog does) that waits for the second.
    target.on_message = [&](const LoopMessage& message) {
        if (message.message != 1) return;
        QEventLoop nested;
        Recorder inner;
        inner.on_message = [&](const LoopMessage&) { nested.quit(); };
        loop.Post(&inner, 2);
        QTimer::singleShot(5000, &nested, &QEventLoop::quit);
        nested.exec();
        target.received.push_back(inner.received.empty() ? 0 : inner.received.front());
    };
    loop.Post(&target, 1);
    EXPECT_TRUE(WaitUntil([&] { return target.received == std::vector<uint32_t>{1, 2}; }));
}

// The period comes from the Qt timer alone here (no message wakes the loop), so this waits for that
// timer once: at most one system period of real time.
TEST_F(QtLoopBridgeTest, RunsTheTimersWhileOneIsArmed) {
    QtLoopBridge bridge(loop);
    testing::DrainEvents();  // the bridge's first drain
    int ticks = 0;
    IntervalTimer timer(loop.timers(), [&] { ++ticks; });
    EXPECT_FALSE(bridge.TickTimerActive());
    timer.Arm(100);
    EXPECT_TRUE(bridge.TickTimerActive());
    clock.Advance(150);
    EXPECT_TRUE(WaitUntil([&] { return ticks == 1; }));
    timer.Disarm();
    EXPECT_FALSE(bridge.TickTimerActive());
}

TEST_F(QtLoopBridgeTest, SuspendedTimersStopTheQtTimer) {
    QtLoopBridge bridge(loop);
    testing::DrainEvents();
    int ticks = 0;
    IntervalTimer timer(loop.timers(), [&] { ++ticks; });
    timer.Arm(100);
    loop.timers().SuspendAll();
    EXPECT_FALSE(bridge.TickTimerActive());
    loop.timers().ResumeAll();
    EXPECT_TRUE(bridge.TickTimerActive());
    clock.Advance(150);
    EXPECT_TRUE(WaitUntil([&] { return ticks == 1; }));
}

TEST_F(QtLoopBridgeTest, PostsAfterTheBridgeIsGoneWaitInTheLoop) {
    {
        QtLoopBridge bridge(loop);
        loop.Post(&target, 1);  // its drain is queued in Qt, then the bridge goes
    }
    std::thread poster([this] { loop.Post(&target, 2); });
    poster.join();
    testing::DrainEvents();
    EXPECT_TRUE(target.received.empty());
    EXPECT_EQ(loop.ProcessPending(), 2u);
    EXPECT_EQ(target.received, (std::vector<uint32_t>{1, 2}));
}

}  // namespace
}  // namespace quillo::platform
