/*
 * Drives interval timers from one shared tick of kSystemPeriodMs. Timers register themselves when
 * built, and whichever side is destroyed first detaches itself from the other. A loop asks
 * NextTickDue how long it may wait and then calls RunDue, which runs the handlers whose interval
 * has passed. The tick is scheduled only while some timer runs; SetRunning keeps the running count
 * and the due time in step.
 */
#include "platform/timers.h"

#include <algorithm>
#include <utility>

namespace quillo::platform {

namespace {

// start + interval < now, without overflow for any tick values (interval is never negative).
bool IntervalPassed(int64_t start, int64_t interval, int64_t now) {
    // Once now > start, the unsigned difference is exact even if the signed one would overflow.
    // The test is strict: from start 100 with interval 50, 150 is too early and 151 fires.
    return now > start && static_cast<uint64_t>(now) - static_cast<uint64_t>(start) >
                              static_cast<uint64_t>(interval);
}

}  // namespace

Timers::Timers(Clock& clock) : clock_(clock) {}

Timers::~Timers() {
    // Detaches timers that outlive this object, so that their destructors, Arm and Disarm no
    // longer reach for it.
    for (IntervalTimer* timer : timers_) {
        if (timer == nullptr) continue;
        timer->timers_ = nullptr;
        timer->running_ = false;
        timer->suspended_ = false;
    }
}

void Timers::Tick() {
    const int64_t now = clock_.TickCount();
    // A handler may run a nested loop and so another Tick. Only the outermost one compacts,
    // because the outer loops still hold indexes into the vector.
    ++tick_depth_;
    // By index: handlers may create timers (the vector grows) or destroy them (slots become null).
    for (size_t i = 0; i < timers_.size(); ++i) {
        IntervalTimer* timer = timers_[i];
        if (timer == nullptr || !timer->running_ ||
            !IntervalPassed(timer->start_, timer->interval_, now)) {
            continue;
        }
        // Restarted before the handler runs, so that an Arm or Disarm made by the handler has the
        // last word.
        timer->start_ = now;
        // Keeps the function alive if the handler destroys its own timer; the timer is not touched
        // after the call.
        const std::shared_ptr<const std::function<void()>> handler = timer->on_interval_;
        if (*handler) (*handler)();
    }
    if (--tick_depth_ == 0) Compact();
}

void Timers::SuspendAll() {
    for (IntervalTimer* timer : timers_) {
        if (timer == nullptr || !timer->running_) continue;
        // Marks the timers stopped here, so that ResumeAll does not start those that were already
        // disarmed.
        timer->suspended_ = true;
        SetRunning(*timer, false);
    }
}

void Timers::ResumeAll() {
    const int64_t now = clock_.TickCount();
    for (IntervalTimer* timer : timers_) {
        if (timer == nullptr || !timer->suspended_) continue;
        timer->suspended_ = false;
        // The interval begins anew; time run before the suspension is not credited.
        timer->start_ = now;
        SetRunning(*timer, true);
    }
}

bool Timers::AnyRunning() const { return running_count_ > 0; }

Clock& Timers::clock() { return clock_; }

std::optional<int64_t> Timers::NextTickDue() const { return next_due_; }

bool Timers::RunDue() {
    if (!next_due_) return false;
    const int64_t now = clock_.TickCount();
    if (now < *next_due_) return false;
    // Keeps the rhythm when on time and skips missed ticks when late. If the period were 10 and
    // the tick due at 100, a call at 103 would set 110, and one at 125 would set 135.
    int64_t next = *next_due_ + kSystemPeriodMs;
    if (next <= now) next = now + kSystemPeriodMs;
    // Stored before the handlers run, so a nested loop does not find the same tick due again, and
    // stopping the last timer can still clear it.
    next_due_ = next;
    Tick();
    return true;
}

void Timers::SetActivityHook(std::function<void(bool running)> hook) {
    activity_hook_ = std::move(hook);
}

void Timers::Register(IntervalTimer* timer) { timers_.push_back(timer); }

void Timers::Unregister(IntervalTimer* timer) {
    SetRunning(*timer, false);
    const auto slot = std::find(timers_.begin(), timers_.end(), timer);
    if (slot == timers_.end()) return;
    // During a tick the slot is emptied instead of erased; erasing would shift later timers down
    // and make the loop miss one.
    if (tick_depth_ > 0) {
        *slot = nullptr;
        has_empty_slots_ = true;
    } else {
        timers_.erase(slot);
    }
}

// Only going from none to one running timer, or back to none, starts or stops the tick and calls
// the hook.
void Timers::SetRunning(IntervalTimer& timer, bool running) {
    if (timer.running_ == running) return;
    timer.running_ = running;
    if (running) {
        if (running_count_++ > 0) return;
        next_due_ = clock_.TickCount() + kSystemPeriodMs;
    } else {
        if (--running_count_ > 0) return;
        next_due_.reset();
    }
    if (activity_hook_) activity_hook_(running);
}

void Timers::Compact() {
    if (!has_empty_slots_) return;
    std::erase(timers_, nullptr);
    has_empty_slots_ = false;
}

IntervalTimer::IntervalTimer(Timers& timers, std::function<void()> on_interval)
    : timers_(&timers),
      on_interval_(std::make_shared<const std::function<void()>>(std::move(on_interval))) {
    timers.Register(this);
}

IntervalTimer::~IntervalTimer() {
    if (timers_ != nullptr) timers_->Unregister(this);
}

// Arming a running timer restarts its interval. A negative interval becomes 0, which fires on the
// first tick later than the start.
void IntervalTimer::Arm(int64_t interval_ms) {
    interval_ = std::max<int64_t>(interval_ms, 0);
    if (timers_ == nullptr) return;
    start_ = timers_->clock().TickCount();
    suspended_ = false;
    timers_->SetRunning(*this, true);
}

void IntervalTimer::Disarm() {
    start_ = 0;
    suspended_ = false;
    if (timers_ != nullptr) timers_->SetRunning(*this, false);
}

bool IntervalTimer::Running() const { return running_; }

bool IntervalTimer::Suspended() const { return suspended_; }

int64_t IntervalTimer::Interval() const { return interval_; }

}  // namespace quillo::platform
