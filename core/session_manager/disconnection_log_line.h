// The log line the session manager writes when a session reports how it ended.
#pragma once

#include <cstdint>

#include "core/model/connection_fault.h"
#include "core/text/str.h"

namespace quillo {

// "<prefix>: <status name>", for example "MSN: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT".
// The prefixes are MSN, Yahoo, ICQ, AOL, Jabber and Google, spelt "YAHOO" in the login-refused
// line and "Googlr" in the reconnect line, as the log has always read. A connection lost while
// sending (cause->SendLost()) has its cause after the name in brackets: "... (send queue to
// HOST:PORT full at N bytes)". Returns false (and leaves out empty) for a status without a name
// (0, 4) or an unknown service. cause may be null.
bool FormatDisconnectionLogLine(int32_t service, int32_t status, const ConnectionFault* cause,
                                EditStr8& out);

}  // namespace quillo
