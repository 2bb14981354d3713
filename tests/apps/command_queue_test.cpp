// Input lines reach the commands on the loop thread in their order, even across a wait.
#include "apps/cli/command_queue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/core/session_manager_fakes.h"

namespace quillo::cli {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The members are declared in the order they depend on each other: the loop needs the clock, the
// manager the loop's timers, and the queue both the loop and the commands.
class CommandQueueTest : public ::testing::Test {
  protected:
    platform::ManualClock clock;
    platform::MainLoop loop{clock};
    quillo::testing::MemorySettings settings;
    SessionManager manager{settings, loop.timers()};
    std::vector<std::string> out;
    CliCommands commands{
        manager, settings, [this](std::string_view line) { out.emplace_back(line); },
        [this](int32_t) {
            out.emplace_back("wait begins");
            loop.ProcessPending();  // as the real wait does, while lines are queued
            out.emplace_back("wait ends");
        }};
    CommandQueue queue{loop, commands};
};

TEST_F(CommandQueueTest, LinesQueuedDuringAWaitRunAfterItAndTheEndQuits) {
    // The first line is still being executed when its wait runs the loop again. If the queue did
    // not hold "bogus" back, its error would appear between the two wait markers.
    queue.PushLine("wait 5", false);
    queue.PushLine("bogus", false);
    queue.PushEnd();
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_TRUE(queue.Finished());
    EXPECT_THAT(out, ElementsAre("wait begins", "wait ends", HasSubstr("unknown command")));
}

TEST_F(CommandQueueTest, QuitLeavesTheLaterLinesUnrun) {
    // There is no PushEnd here, so it is the quit command alone that makes Run return.
    queue.PushLine("quit", false);
    queue.PushLine("bogus", false);
    EXPECT_EQ(loop.Run(), 0);
    EXPECT_TRUE(queue.Finished());
    // Gives a leftover message the chance to run "bogus" after the quit; the empty output shows
    // that it does not.
    loop.ProcessPending();
    EXPECT_TRUE(out.empty());
}

TEST_F(CommandQueueTest, AnOverlongLineIsAnError) {
    // The flag marks a line that was too long. The error is the only output, so the empty text is
    // not also run as a command.
    queue.PushLine("", true);
    queue.PushEnd();
    loop.Run();
    EXPECT_THAT(out, ElementsAre("{\"error\": \"line too long\"}"));
}

}  // namespace
}  // namespace quillo::cli
