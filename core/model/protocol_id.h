// Service numbers and the status codes every session fills in.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

enum ProtocolId : int32_t {
    kIcq = 1,
    kAol = 2,
    kMsn = 3,
    kYahoo = 4,
    kJabber = 5,
    kGoogleTalk = 6,
};

constexpr int32_t kFirstService = kIcq;
constexpr int32_t kLastService = kGoogleTalk;
constexpr int32_t kServiceCount = 6;

constexpr bool IsValidService(int32_t service) {
    return service >= kFirstService && service <= kLastService;
}

// The name shown for a service; "UNKNOWN" for any other number.
StrView16 ServiceName(int32_t service);

// The name as error messages of the user interface write it (Yahoo is "Yahoo!" there).
StrView16 ServiceNameInErrors(int32_t service);

enum StatusCode : int32_t {
    kStatusOffline = 0,
    kStatusOnline = 1,
    kStatusBusy = 2,
    kStatusFreeForChat = 3,
    kStatusNotAvailable = 4,
    kStatusAway = 5,
    kStatusInvisible = 6,
};

constexpr bool IsValidStatus(int32_t status) {
    return status >= kStatusOffline && status <= kStatusInvisible;
}

}  // namespace quillo
