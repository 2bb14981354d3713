#pragma once

#include "platform/clock.h"

namespace quillo {

// Local time as the records carry it: year, month, day of week, day, hour, minute, second, ms.
using TimeStamp = platform::LocalTime;

}  // namespace quillo
