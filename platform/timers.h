#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace quillo::platform {

class IntervalTimer;

// The program's interval timers. One system period of 100 ms serves them all: it runs while at
// least one timer is running and begins when the first one is armed. Everything here belongs to the
// loop thread; handlers may arm, disarm, create and destroy any timer (their own included), run a
// nested loop that ticks again, and post messages.
class Timers {
  public:
    static constexpr int kSystemPeriodMs = 100;

    explicit Timers(Clock& clock);
    // Timers still registered are detached: they stop and their later calls do nothing.
    ~Timers();
    Timers(const Timers&) = delete;
    Timers& operator=(const Timers&) = delete;

    // One system period: every running timer whose start + interval < now gets start = now and its
    // handler runs, in the order the timers were created.
    void Tick();
    // Stops every running timer and remembers it. A remembered timer that its owner disarms or arms
    // in the meantime is forgotten: it stays disarmed, or keeps the new arming.
    void SuspendAll();
    // Restarts exactly the remembered timers, each with start = now.
    void ResumeAll();
    bool AnyRunning() const;
    Clock& clock();

    // The tick count at which the next system period is due, or none while no timer runs.
    std::optional<int64_t> NextTickDue() const;
    // When the system period is due: schedules the next one and runs one Tick. Periods missed by a
    // late caller are not made up, as a system timer coalesces them. Returns whether it ticked.
    bool RunDue();
    // Told (true) when the system period starts and (false) when it stops, so that an outside event
    // loop can schedule the next RunDue.
    void SetActivityHook(std::function<void(bool running)> hook);

  private:
    friend class IntervalTimer;

    void Register(IntervalTimer* timer);
    void Unregister(IntervalTimer* timer);
    void SetRunning(IntervalTimer& timer, bool running);
    void Compact();

    Clock& clock_;
    // Creation order. During a Tick a destroyed timer leaves a null slot so that indexes held by
    // the running (possibly nested) ticks stay valid; the slots are removed when the outermost
    // ends.
    std::vector<IntervalTimer*> timers_;
    size_t running_count_ = 0;
    int tick_depth_ = 0;
    bool has_empty_slots_ = false;
    std::optional<int64_t> next_due_;
    std::function<void(bool)> activity_hook_;
};

// One interval timer, owned by its user. It unregisters itself on destruction.
class IntervalTimer {
  public:
    IntervalTimer(Timers& timers, std::function<void()> on_interval);
    ~IntervalTimer();
    IntervalTimer(const IntervalTimer&) = delete;
    IntervalTimer& operator=(const IntervalTimer&) = delete;

    // Sets the interval (negative counts as 0) and start = now, and starts ticking.
    void Arm(int64_t interval_ms);
    // Clears the start and stops ticking until the next Arm. The interval is kept.
    void Disarm();
    bool Running() const;
    // Stopped by SuspendAll and waiting for ResumeAll.
    bool Suspended() const;
    int64_t Interval() const;

  private:
    friend class Timers;

    Timers* timers_;
    // Shared so that a handler that destroys its own timer finishes on a live function object.
    std::shared_ptr<const std::function<void()>> on_interval_;
    int64_t interval_ = 0;
    int64_t start_ = 0;
    bool running_ = false;
    bool suspended_ = false;
};

}  // namespace quillo::platform
