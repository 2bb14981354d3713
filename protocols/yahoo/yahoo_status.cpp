/*
 * Translates presence between the service's numbers and the common status codes, in both
 * directions and without keeping state. Several received numbers share one common status, so the
 * way back picks a single number: 1, 4, 8 and 9 are all read as away, but away is sent as 9.
 * Custom presence is decided separately from its away flag.
 */
#include "protocols/yahoo/yahoo_status.h"

#include "core/model/protocol_id.h"
#include "protocols/yahoo/ymsg_packet.h"

namespace quillo {

YahooReceivedStatus CommonStatusFromYahoo(int32_t yahoo_status) {
    switch (yahoo_status) {
        case 0:
            return {kStatusOnline, true};
        case 1:
        case 4:
        case 8:
        case 9:
            return {kStatusAway, true};
        case 2:
        case 6:
            return {kStatusBusy, true};
        case 3:
        case 5:
        case 7:
        case 999:
            return {kStatusNotAvailable, true};
        case 12:
            return {kStatusInvisible, true};
        case kYahooStatusOffline:
            return {kStatusOffline, true};
        // An unlisted number counts as online but keeps the contact's status text.
        default:
            return {kStatusOnline, false};
    }
}

int32_t CustomStatusFromAwayFlag(std::optional<StrView8> away_flag, int32_t current_status) {
    if (!away_flag || away_flag->Equals("0")) return kStatusOnline;
    if (away_flag->Equals("1")) return kStatusAway;
    return current_status;
}

std::optional<YahooStatusRequest> YahooStatusRequestFor(int32_t status) {
    switch (status) {
        case kStatusOffline:
            // The same number as kYahooStatusOffline: going offline is sent as an away presence
            // with this value.
            return YahooStatusRequest{kYmsgPresenceAway, "1515563606"};
        case kStatusOnline:
            return YahooStatusRequest{kYmsgPresenceBack, ""};
        case kStatusBusy:
            return YahooStatusRequest{kYmsgPresenceAway, "2"};
        case kStatusNotAvailable:
            return YahooStatusRequest{kYmsgPresenceAway, "999"};
        case kStatusAway:
            return YahooStatusRequest{kYmsgPresenceAway, "9"};
        case kStatusInvisible:
            return YahooStatusRequest{kYmsgPresenceAway, "12"};
        default:
            return std::nullopt;
    }
}

}  // namespace quillo
