/*
 * Reads the system's monotonic clock as a millisecond count and its real-time clock as local
 * calendar fields. Now and LocalTimeOfUnixSeconds share one conversion, which gives a default
 * LocalTime when it fails.
 */
#include <time.h>

#include "platform/clock.h"

namespace quillo::platform {

int64_t SystemClock::TickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // 5 s and 250,999,999 ns give 5250. Setting the system's date or time does not make this count
    // jump.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

LocalTime FromSeconds(time_t seconds, uint16_t milliseconds) {
    tm parts{};
    if (localtime_r(&seconds, &parts) == nullptr) return {};
    LocalTime now;
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    now.year = static_cast<uint16_t>(parts.tm_year + 1900);
    now.month = static_cast<uint16_t>(parts.tm_mon + 1);
    now.day_of_week = static_cast<uint16_t>(parts.tm_wday);
    now.day = static_cast<uint16_t>(parts.tm_mday);
    now.hour = static_cast<uint16_t>(parts.tm_hour);
    now.minute = static_cast<uint16_t>(parts.tm_min);
    // A leap second (60) is shown as the last ordinary second of its minute.
    now.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    now.milliseconds = milliseconds;
    return now;
}

}  // namespace

LocalTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return FromSeconds(ts.tv_sec, static_cast<uint16_t>(ts.tv_nsec / 1000000));
}

LocalTime LocalTimeOfUnixSeconds(int64_t seconds) {
    // Years beyond four digits are no message's.
    constexpr int64_t kLimit = 253402300799;  // 9999-12-31 23:59:59
    // Gives the same default value as a failed conversion, so callers have one case to test.
    if (seconds < 0 || seconds > kLimit) return {};
    return FromSeconds(static_cast<time_t>(seconds), 0);
}

Clock& DefaultClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace quillo::platform
