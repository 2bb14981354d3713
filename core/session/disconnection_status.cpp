/*
 * Gives the fixed log word for a session's end status; a status without one yields an empty text,
 * so callers need no range check.
 */
#include "core/session/disconnection_status.h"

namespace quillo {

StrView8 DisconnectionStatusName(int32_t status) {
    switch (status) {
        case kDisconnectReconnect:
            return "DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT";
        case kDisconnectEnded:
            return "DISCONNECTION_STATUS_DISCONNECT";
        case kDisconnectLoginRefused:
            return "DISCONNECTION_STATUS_AUTHORIZATION_FAILED";
        default:
            return "";
    }
}

}  // namespace quillo
