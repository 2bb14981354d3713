// How a session ended; the session manager's timer acts on it.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo {

enum DisconnectionStatus : int32_t {
    kNotDisconnected = 0,
    kDisconnectReconnect = 1,  // connection lost: reconnect while the budget allows
    kDisconnectEnded = 2,      // orderly end: do not reconnect
    kDisconnectLoginRefused = 3,
    kDisconnectFailed = 4,  // another fatal failure: do not reconnect
};

// The log-line name of a status ("DISCONNECTION_STATUS_..."); empty for 0 and 4.
StrView8 DisconnectionStatusName(int32_t status);

}  // namespace quillo
