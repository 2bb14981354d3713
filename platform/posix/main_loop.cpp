/*
 * Delivers queued messages to their targets and runs a set of timers from one loop. Senders append
 * under a mutex and wake the loop, which waits for a message, a quit or the next timer tick.
 * Messages are delivered and hooks called with the mutex released, so that handlers can post,
 * cancel or run a nested loop. Queued targets are plain pointers, so CancelFor has to run before a
 * target goes away.
 */
#include "platform/main_loop.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace quillo::platform {

MainLoop::MainLoop(Clock& clock) : clock_(clock), timers_(clock) {}

MainLoop::~MainLoop() = default;

void MainLoop::Post(LoopTarget* target, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (target == nullptr) return;
    // Shared ownership keeps the hook alive for the call below, even if SetWakeHook replaces it
    // once the lock is released.
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(mutex_);
        // Numbers rise along the queue, which lets ProcessPending stop at the first message that
        // is too new.
        queue_.push_back(Queued{target, LoopMessage{message, wparam, lparam}, next_sequence_++});
        hook = wake_hook_;
    }
    wake_.notify_one();
    if (hook) (*hook)();
}

// Messages for other targets keep their order, and on_dropped sees the removed ones in the order
// they were posted.
size_t MainLoop::CancelFor(LoopTarget* target,
                           const std::function<void(const LoopMessage&)>& on_dropped) {
    std::vector<LoopMessage> dropped;
    {
        std::lock_guard lock(mutex_);
        const auto kept_end = std::stable_partition(
            queue_.begin(), queue_.end(), [target](const Queued& q) { return q.target != target; });
        for (auto it = kept_end; it != queue_.end(); ++it) dropped.push_back(it->message);
        queue_.erase(kept_end, queue_.end());
    }
    // Outside the lock: the callback may post.
    if (on_dropped) {
        for (const LoopMessage& message : dropped) on_dropped(message);
    }
    return dropped.size();
}

// Takes a limit first: with next_sequence_ at 8, messages up to 7 are delivered and those posted
// by their handlers wait for the next call. Without it, a handler that keeps posting would hold
// the timers back forever. A timer round counts as one delivery, however many timers fire.
size_t MainLoop::ProcessPending() {
    uint64_t limit = 0;
    {
        std::lock_guard lock(mutex_);
        limit = next_sequence_;
    }
    size_t delivered = 0;
    for (;;) {
        Queued next{};
        {
            // One message at a time from the front: a nested loop inside the delivery below takes
            // the following ones, and CancelFor may remove any of them meanwhile.
            std::lock_guard lock(mutex_);
            if (queue_.empty() || queue_.front().sequence >= limit) break;
            next = queue_.front();
            queue_.pop_front();
        }
        next.target->OnLoopMessage(next.message);
        ++delivered;
    }
    if (timers_.RunDue()) ++delivered;
    return delivered;
}

// A quit does not end this wait; the flag stays set until Run takes it.
size_t MainLoop::WaitAndProcess(int timeout_ms) {
    Wait(timeout_ms, /*wake_on_quit=*/false);
    return ProcessPending();
}

int MainLoop::Run() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            // Tested before each wait, so a quit requested before Run returns at once, with queued
            // messages left undelivered. Clearing the flag lets Run be called again.
            if (quit_pending_) {
                quit_pending_ = false;
                return quit_code_;
            }
        }
        Wait(-1, /*wake_on_quit=*/true);
        ProcessPending();
    }
}

// A negative timeout sets no limit. With a timeout of 0, one round still delivers what is pending
// before done is asked for the last time.
bool MainLoop::RunUntil(const std::function<bool()>& done, int timeout_ms) {
    using std::chrono::steady_clock;
    const steady_clock::time_point deadline =
        steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
    while (!done()) {
        int wait_ms = -1;
        if (timeout_ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - steady_clock::now());
            // The cast drops fractions, so 0.4 ms left gives a wait of 0, which makes this the
            // last round.
            wait_ms = static_cast<int>(std::max<int64_t>(left.count(), 0));
        }
        WaitAndProcess(wait_ms);
        if (wait_ms == 0) break;
    }
    return done();
}

void MainLoop::Quit(int code) {
    std::shared_ptr<const std::function<void()>> hook;
    {
        std::lock_guard lock(mutex_);
        quit_pending_ = true;
        quit_code_ = code;
        hook = wake_hook_;
    }
    wake_.notify_one();
    if (hook) (*hook)();
}

void MainLoop::SetWakeHook(std::function<void()> hook) {
    std::shared_ptr<const std::function<void()>> shared;
    if (hook) shared = std::make_shared<const std::function<void()>>(std::move(hook));
    std::lock_guard lock(mutex_);
    wake_hook_ = std::move(shared);
}

Timers& MainLoop::timers() { return timers_; }

Clock& MainLoop::clock() { return clock_; }

void MainLoop::Wait(int timeout_ms, bool wake_on_quit) {
    std::unique_lock lock(mutex_);
    // Reads state that Post and Quit change under the same mutex, so a wake-up between this test
    // and the wait cannot be lost.
    const auto ready = [&] { return !queue_.empty() || (wake_on_quit && quit_pending_); };
    if (ready()) return;
    if (idle_hook_) {
        // The hook runs unlocked because it may post. Messages may have arrived meanwhile, hence
        // the second test.
        lock.unlock();
        idle_hook_();
        lock.lock();
        if (ready()) return;
    }
    std::optional<int64_t> wait_ms;  // none: until woken
    if (timeout_ms >= 0) wait_ms = timeout_ms;
    if (const std::optional<int64_t> due = timers_.NextTickDue()) {
        // An overdue tick gives 0 rather than a negative wait. With a timeout of 50 and a tick due
        // in 20 ms, the wait is 20.
        const int64_t until_due = std::max<int64_t>(*due - clock_.TickCount(), 0);
        wait_ms = wait_ms ? std::min(*wait_ms, until_due) : until_due;
    }
    if (wait_ms) {
        wake_.wait_for(lock, std::chrono::milliseconds(*wait_ms), ready);
    } else {
        wake_.wait(lock, ready);
    }
}

MainLoop& DefaultLoop() {
    static MainLoop loop;
    return loop;
}

}  // namespace quillo::platform
