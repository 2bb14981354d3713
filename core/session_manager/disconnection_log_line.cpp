/*
 * Turns a service and its disconnection status into one log line from a prefix and a status name,
 * adding the fault's description only when the connection was lost while sending.
 */
#include "core/session_manager/disconnection_log_line.h"

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/text/str_format.h"

namespace quillo {
namespace {

// The status matters for two services only: with kDisconnectReconnect, kGoogleTalk gives "Googlr"
// but kYahoo still "Yahoo". An empty result marks an unknown service and makes the caller return
// false.
StrView8 LogPrefix(int32_t service, int32_t status) {
    switch (service) {
        case kMsn:
            return "MSN";
        case kYahoo:
            return status == kDisconnectLoginRefused ? StrView8("YAHOO") : StrView8("Yahoo");
        case kIcq:
            return "ICQ";
        case kAol:
            return "AOL";
        case kJabber:
            return "Jabber";
        case kGoogleTalk:
            return status == kDisconnectReconnect ? StrView8("Googlr") : StrView8("Google");
        default:
            return "";
    }
}

}  // namespace

bool FormatDisconnectionLogLine(int32_t service, int32_t status, const ConnectionFault* cause,
                                EditStr8& out) {
    // Emptied before the checks, so a false return leaves no earlier text behind.
    out.Zero();
    const StrView8 prefix = LogPrefix(service, status);
    const StrView8 name = DisconnectionStatusName(status);
    if (prefix.IsEmpty() || name.IsEmpty()) return false;
    // The null test must stay first, as SendLost() is called through cause.
    if (cause == nullptr || !cause->SendLost()) {
        Format(out, "%S: %S", prefix, name);
        return true;
    }
    StrBuf8<300> why;
    DescribeFault(*cause, why);
    Format(out, "%S: %S (%S)", prefix, name, why);
    return true;
}

}  // namespace quillo
