// The service's presence numbers and the common status codes.
#pragma once

#include <cstdint>
#include <optional>

#include "core/text/str.h"

namespace quillo {

// Received presence numbers with a meaning of their own.
inline constexpr int32_t kYahooStatusCustom = 99;  // status text in key 19, away flag in key 47
inline constexpr int32_t kYahooStatusOffline = 1515563606;

struct YahooReceivedStatus {
    int32_t status;   // common status code
    bool clear_text;  // the listed values empty the status text; unknown ones keep it
};

// The common status of a received presence number other than the custom one.
YahooReceivedStatus CommonStatusFromYahoo(int32_t yahoo_status);

// The common status a custom presence announces through its away flag (key 47): "0" or absent
// online, "1" away, anything else leaves the current status.
int32_t CustomStatusFromAwayFlag(std::optional<StrView8> away_flag, int32_t current_status);

// What SetStatus sends for a common status: a service and, unless empty, the key 10 value.
struct YahooStatusRequest {
    uint8_t service;
    StrView8 value;
};

// Nothing for free for chat and for codes without a Yahoo form.
std::optional<YahooStatusRequest> YahooStatusRequestFor(int32_t status);

}  // namespace quillo
