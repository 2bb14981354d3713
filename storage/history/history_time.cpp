#include "storage/history/history_time.h"

#include <cstdio>
#include <ctime>

namespace quillo::history {

namespace {

// The start of the local hour, which the zone's rules decide (mktime reads them and is slow);
// within the hour the offset stays, so one conversion an hour serves a flood of messages.
struct HourStart {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    int64_t seconds = 0;
    // Keeps the zeroed initial value from matching a stamp before the first conversion.
    bool known = false;
};

bool SameHour(const HourStart& cached, const TimeStamp& local) {
    return cached.known && cached.year == local.year && cached.month == local.month &&
           cached.day == local.day && cached.hour == local.hour;
}

}  // namespace

int64_t EpochMsFromLocal(const TimeStamp& local) {
    if (local.year == 0) return 0;
    thread_local HourStart cached;
    if (!SameHour(cached, local)) {
        std::tm tm{};
        tm.tm_year = local.year - 1900;
        tm.tm_mon = local.month - 1;
        tm.tm_mday = local.day;
        tm.tm_hour = local.hour;
        tm.tm_isdst = -1;  // the zone's rule for that date decides
        const std::time_t seconds = std::mktime(&tm);
        if (seconds == static_cast<std::time_t>(-1)) return 0;
        cached = {local.year, local.month, local.day, local.hour, static_cast<int64_t>(seconds),
                  true};
    }
    return (cached.seconds + int64_t{local.minute} * 60 + local.second) * 1000 + local.milliseconds;
}

TimeStamp LocalFromEpochMs(int64_t ms) {
    // Rounds down before 1970 as well: -1 ms gives second -1 rather than 0, so the milliseconds
    // below come out as 999 and not negative.
    const std::time_t seconds = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    std::tm tm{};
    if (localtime_r(&seconds, &tm) == nullptr) return {};
    TimeStamp local;
    local.year = static_cast<uint16_t>(tm.tm_year + 1900);
    local.month = static_cast<uint16_t>(tm.tm_mon + 1);
    local.day_of_week = static_cast<uint16_t>(tm.tm_wday);
    local.day = static_cast<uint16_t>(tm.tm_mday);
    local.hour = static_cast<uint16_t>(tm.tm_hour);
    local.minute = static_cast<uint16_t>(tm.tm_min);
    local.second = static_cast<uint16_t>(tm.tm_sec);
    local.milliseconds = static_cast<uint16_t>(ms - static_cast<int64_t>(seconds) * 1000);
    return local;
}

std::string LocalTimeText(int64_t ms) {
    const TimeStamp t = LocalFromEpochMs(ms);
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                  unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                  unsigned{t.second});
    return text;
}

}  // namespace quillo::history
