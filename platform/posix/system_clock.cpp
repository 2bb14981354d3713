#include <time.h>

#include "platform/clock.h"

namespace quillo::platform {

int64_t SystemClock::TickCount() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

LocalTime SystemClock::Now() const {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm parts{};
    if (localtime_r(&ts.tv_sec, &parts) == nullptr) return {};
    LocalTime now;
    now.year = static_cast<uint16_t>(parts.tm_year + 1900);
    now.month = static_cast<uint16_t>(parts.tm_mon + 1);
    now.day_of_week = static_cast<uint16_t>(parts.tm_wday);
    now.day = static_cast<uint16_t>(parts.tm_mday);
    now.hour = static_cast<uint16_t>(parts.tm_hour);
    now.minute = static_cast<uint16_t>(parts.tm_min);
    // A leap second (60) is shown as the last ordinary second of its minute.
    now.second = static_cast<uint16_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
    now.milliseconds = static_cast<uint16_t>(ts.tv_nsec / 1000000);
    return now;
}

Clock& DefaultClock() {
    static SystemClock clock;
    return clock;
}

}  // namespace quillo::platform
