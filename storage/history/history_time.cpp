#include "storage/history/history_time.h"

#include <cstdio>
#include <ctime>

namespace quillo::history {

int64_t EpochMsFromLocal(const TimeStamp& local) {
    if (local.year == 0) return 0;
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    tm.tm_isdst = -1;  // the zone's rule for that date decides
    const std::time_t seconds = std::mktime(&tm);
    if (seconds == static_cast<std::time_t>(-1)) return 0;
    return static_cast<int64_t>(seconds) * 1000 + local.milliseconds;
}

TimeStamp LocalFromEpochMs(int64_t ms) {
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
