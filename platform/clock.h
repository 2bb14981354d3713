#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace quillo::platform {

// Calendar time of the local time zone. month 1..12, day_of_week 0 (Sunday)..6, day 1..31.
struct LocalTime {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day_of_week = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;

    friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Where the program reads time. Everything that measures intervals takes a Clock so that tests can
// drive it by hand instead of waiting.
class Clock {
  public:
    virtual ~Clock() = default;
    // Monotonic milliseconds; only differences matter. Never goes back for the system clock.
    virtual int64_t TickCount() const = 0;
    virtual LocalTime Now() const = 0;
};

// The machine's clocks: the monotonic clock for ticks, the wall clock in the local zone for Now.
class SystemClock final : public Clock {
  public:
    int64_t TickCount() const override;
    // All fields are 0 in the (practically impossible) case that the time cannot be converted.
    LocalTime Now() const override;
};

// A clock that moves only when told to. Ticks may be read from any thread; Now stays at the value
// last set (it does not follow Advance).
class ManualClock final : public Clock {
  public:
    explicit ManualClock(int64_t tick = 0, LocalTime now = {});

    int64_t TickCount() const override;
    LocalTime Now() const override;

    void Advance(int64_t ms);
    void SetTick(int64_t tick);
    void SetLocalTime(LocalTime now);

  private:
    std::atomic<int64_t> tick_;
    mutable std::mutex now_mutex_;
    LocalTime now_;
};

// The process-wide system clock.
Clock& DefaultClock();

// Seconds since 1970-01-01 00:00:00 UTC in the local time zone; all fields 0 when it cannot be
// converted.
LocalTime LocalTimeOfUnixSeconds(int64_t seconds);

}  // namespace quillo::platform
