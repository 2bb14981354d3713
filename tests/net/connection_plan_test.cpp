// A connection whose targets a planner finds on the worker thread: a planner still at work (a DNS
// lookup cannot be interrupted) when the connection goes is left to end by itself, reports
// nothing, and its targets are never connected to.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "net/connection.h"
#include "tests/net/loop_fixture.h"
#include "tests/net/recording_listener.h"
#include "tests/peers/scripted_server.h"

namespace quillo::net {
namespace {

using peers::ScriptedServer;

// Holds the planner until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    bool returned = false;

    void Set(bool Gate::*flag) {
        std::lock_guard lock(mutex);
        this->*flag = true;
        changed.notify_all();
    }
    bool WaitFor(bool Gate::*flag) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kWaitMs),
                                [&] { return this->*flag; });
    }
};

using ConnectionPlanTest = LoopTest;

TEST_F(ConnectionPlanTest, APlannerStillAtWorkWhenTheConnectionGoesEndsAloneAndReportsNothing) {
    ScriptedServer target;
    target.Run([](ScriptedServer& s) {
        return s.Accept(1500) == nullptr || s.Fail("a stopped attempt connected");
    });
    const auto gate = std::make_shared<Gate>();
    RecordingListener listener;
    {
        Connection connection(listener, 0, loop_);
        connection.SetPlanner([gate, port = target.Port()] {
            gate->Set(&Gate::entered);
            gate->WaitFor(&Gate::open);
            gate->Set(&Gate::returned);
            return std::vector<ConnectTarget>{{"127.0.0.1", port, false}};
        });
        ASSERT_TRUE(connection.Connect());
        ASSERT_TRUE(gate->WaitFor(&Gate::entered));
    }  // waits a while for the thread, then lets it go
    gate->Set(&Gate::open);
    ASSERT_TRUE(gate->WaitFor(&Gate::returned));
    EXPECT_TRUE(target.Finish());
    loop_.ProcessPending();
    EXPECT_EQ(listener.connected, 0);
    EXPECT_TRUE(listener.closed.empty());
    EXPECT_TRUE(listener.faults.empty());
}

}  // namespace
}  // namespace quillo::net
