#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/clock.h"
#include "platform/timers.h"

namespace quillo::platform {

struct LoopMessage {
    uint32_t message = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

// Receives posted messages on the loop thread.
class LoopTarget {
  public:
    virtual ~LoopTarget() = default;
    virtual void OnLoopMessage(const LoopMessage& message) = 0;
};

// The program's message loop: a queue of posted messages that any thread may fill and the loop
// thread drains in posting order, plus the loop's interval timers. Deliveries made by nested loops
// (a handler that runs its own loop, as a modal dialog does) take the next messages from the same
// queue, so the overall order never changes.
//
// Waiting blocks on a condition variable until a message or a Quit arrives, or until the next
// 100 ms timer period of the loop's clock is due (only while some timer runs). Time limits of the
// waiting calls are real milliseconds, also with a manual clock, so tests always end.
class MainLoop {
  public:
    explicit MainLoop(Clock& clock = DefaultClock());
    // Messages still queued are dropped without being delivered.
    ~MainLoop();
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Any thread. Queued in order; delivered on the loop's thread. A null target is ignored.
    void Post(LoopTarget* target, uint32_t message, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Loop thread. Drops every queued message for target (called when a target is destroyed).
    // on_dropped sees each dropped message first, so that a payload it owns can be freed.
    // Returns how many were dropped.
    size_t CancelFor(LoopTarget* target,
                     const std::function<void(const LoopMessage&)>& on_dropped = {});
    // Loop thread. Delivers what is queued now (messages posted meanwhile wait for the next call)
    // and runs the timer period when it is due. Returns the number of messages delivered, a timer
    // period counting as one.
    size_t ProcessPending();
    // Loop thread. Waits up to timeout_ms (negative: without limit) for a message or a due timer
    // period, then ProcessPending.
    size_t WaitAndProcess(int timeout_ms);
    // Loop thread. Runs until Quit and returns its code. Nested calls are allowed: the innermost
    // Run returns at the next Quit. A Quit made while no Run is active ends the next Run at once.
    int Run();
    // Loop thread. Runs until done() is true or timeout_ms (negative: without limit) have passed;
    // returns done(). Quit does not end it (the Quit is left for the Run around it).
    bool RunUntil(const std::function<bool()>& done, int timeout_ms);
    // Any thread.
    void Quit(int code = 0);
    // Called (from the posting thread, without any lock held) after each Post and Quit; the Qt
    // program uses it to wake its event loop.
    void SetWakeHook(std::function<void()> hook);
    // Loop thread. Called each time the loop is about to block because nothing is queued; the
    // command-line client flushes its output there.
    void SetIdleHook(std::function<void()> hook) { idle_hook_ = std::move(hook); }
    // The loop's timer set, ticked every 100 ms of its clock while any timer is armed.
    Timers& timers();
    Clock& clock();

  private:
    struct Queued {
        LoopTarget* target;
        LoopMessage message;
        uint64_t sequence;
    };

    // Blocks until a message is queued (or a Quit is pending, when wake_on_quit), the next timer
    // period is due, or timeout_ms have passed.
    void Wait(int timeout_ms, bool wake_on_quit);

    Clock& clock_;
    Timers timers_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Queued> queue_;
    uint64_t next_sequence_ = 0;
    bool quit_pending_ = false;
    int quit_code_ = 0;
    std::shared_ptr<const std::function<void()>> wake_hook_;
    std::function<void()> idle_hook_;  // loop thread only
};

// The process-wide loop used by the programs; tests create their own.
MainLoop& DefaultLoop();

}  // namespace quillo::platform
