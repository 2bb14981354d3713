#pragma once

#include <cstdint>

namespace quillo {

// Local time as the records carry it.
struct TimeStamp {
    uint16_t year = 0;
    uint16_t month = 0;
    uint16_t day_of_week = 0;
    uint16_t day = 0;
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

}  // namespace quillo
