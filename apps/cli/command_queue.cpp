/*
 * Carries input lines from a reading thread to the loop thread, where RunQueued executes them
 * until the queue is empty or a command quits.
 */
#include "apps/cli/command_queue.h"

#include <optional>
#include <utility>

namespace quillo::cli {

CommandQueue::CommandQueue(platform::MainLoop& loop, CliCommands& commands)
    : loop_(loop), commands_(commands) {}

CommandQueue::~CommandQueue() { loop_.CancelFor(this); }

void CommandQueue::PushLine(std::string line, bool overlong) {
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(Line{std::move(line), overlong});
    }
    // Posted after the lock is released, when the line is already in the queue for RunQueued to
    // find.
    loop_.Post(this, kLinesQueued);
}

void CommandQueue::PushEnd() {
    {
        std::lock_guard lock(mutex_);
        input_ended_ = true;
    }
    loop_.Post(this, kLinesQueued);
}

void CommandQueue::OnLoopMessage(const platform::LoopMessage& message) {
    if (message.message == kLinesQueued) RunQueued();
}

void CommandQueue::RunQueued() {
    // A wait inside a command delivers our own messages again: the outer run goes on afterwards.
    if (running_ || finished_) return;
    running_ = true;
    for (;;) {
        std::optional<Line> line;
        bool ended = false;
        {
            // Held only while a line is taken. Execute runs without the lock, so input can still
            // be pushed during a long command.
            std::lock_guard lock(mutex_);
            if (!lines_.empty()) {
                line = std::move(lines_.front());
                lines_.pop_front();
            } else {
                // The end counts only once the queue is empty, so lines pushed before PushEnd
                // still run.
                ended = input_ended_;
            }
        }
        if (!line) {
            finished_ = ended;
            break;
        }
        if (line->overlong) {
            commands_.Error("line too long");
            continue;
        }
        if (commands_.Execute(line->text) == CliCommands::Outcome::kQuit) {
            finished_ = true;
            break;
        }
    }
    running_ = false;
    if (finished_) loop_.Quit(0);
}

}  // namespace quillo::cli
