// Hands the input lines to the loop thread and runs them there one after the other. A "wait"
// pumps the loop while later lines are already queued: they wait for it to finish, so commands
// always run in their input order. At the end of the input, or at "quit", the loop is told to quit.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "apps/cli/cli_commands.h"
#include "platform/main_loop.h"

namespace quillo::cli {

class CommandQueue final : public platform::LoopTarget {
  public:
    CommandQueue(platform::MainLoop& loop, CliCommands& commands);
    ~CommandQueue() override;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Any thread.
    void PushLine(std::string line, bool overlong);
    void PushEnd();

    // Loop thread.
    void OnLoopMessage(const platform::LoopMessage& message) override;
    bool Finished() const { return finished_; }

  private:
    struct Line {
        std::string text;
        bool overlong;
    };
    static constexpr uint32_t kLinesQueued = 1;

    void RunQueued();

    platform::MainLoop& loop_;
    CliCommands& commands_;
    std::mutex mutex_;
    std::deque<Line> lines_;
    bool input_ended_ = false;
    // Loop thread only.
    bool running_ = false;
    bool finished_ = false;
};

}  // namespace quillo::cli
