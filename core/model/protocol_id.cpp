/*
 * Maps service numbers to display names, with a fallback text for unknown numbers.
 */
#include "core/model/protocol_id.h"

namespace quillo {

StrView16 ServiceName(int32_t service) {
    switch (service) {
        case kIcq:
            return u"ICQ";
        case kAol:
            return u"AOL";
        case kMsn:
            return u"MSN";
        case kYahoo:
            return u"Yahoo";
        case kJabber:
            return u"Jabber";
        case kGoogleTalk:
            return u"Google Talk";
        default:
            return u"UNKNOWN";
    }
}

StrView16 ServiceNameInErrors(int32_t service) {
    // Only Yahoo differs; the other numbers, unknown ones included, take their text from
    // ServiceName.
    return service == kYahoo ? StrView16(u"Yahoo!") : ServiceName(service);
}

}  // namespace quillo
