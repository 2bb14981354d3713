/*
 * A clock whose time moves only when it is told to. The tick count is atomic, while the local time
 * has several fields and needs a mutex to be read whole.
 */
#include "platform/clock.h"

namespace quillo::platform {

ManualClock::ManualClock(int64_t tick, LocalTime now) : tick_(tick), now_(now) {}

int64_t ManualClock::TickCount() const { return tick_.load(std::memory_order_acquire); }

LocalTime ManualClock::Now() const {
    std::lock_guard lock(now_mutex_);
    return now_;
}

// Leaves the local time as it was set.
void ManualClock::Advance(int64_t ms) { tick_.fetch_add(ms, std::memory_order_acq_rel); }

void ManualClock::SetTick(int64_t tick) { tick_.store(tick, std::memory_order_release); }

void ManualClock::SetLocalTime(LocalTime now) {
    std::lock_guard lock(now_mutex_);
    now_ = now;
}

}  // namespace quillo::platform
