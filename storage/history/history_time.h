// Between the local calendar time that records carry and the milliseconds since 1970 (UTC) that
// the history stores, in the machine's time zone.
#pragma once

#include <cstdint>
#include <string>

#include "core/model/time_stamp.h"

namespace quillo::history {

// 0 for an unset time (year 0).
int64_t EpochMsFromLocal(const TimeStamp& local);
TimeStamp LocalFromEpochMs(int64_t ms);
// "YYYY-MM-DD HH:MM:SS" in local time.
std::string LocalTimeText(int64_t ms);

}  // namespace quillo::history
