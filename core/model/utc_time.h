// Instants the services send: a UTC calendar time, or a time stamp text, as seconds since
// 1970-01-01 00:00:00 UTC. platform::LocalTimeOfUnixSeconds shows them in the local zone.
#pragma once

#include <cstdint>
#include <optional>

#include "core/text/str.h"

namespace quillo {

// Seconds of the UTC calendar time; none for a field out of range (years 1970..9999).
std::optional<int64_t> UnixSecondsOfUtc(int32_t year, int32_t month, int32_t day, int32_t hour,
                                        int32_t minute, int32_t second);
// An XMPP time stamp: "CCYY-MM-DDThh:mm:ss[.sss](Z|+hh:mm|-hh:mm)" or the older
// "CCYYMMDDThh:mm:ss" (UTC). None when it is neither.
std::optional<int64_t> ParseXmppTimeStamp(StrView8 text);

}  // namespace quillo
