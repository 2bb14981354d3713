// Log lines raised by a session: an event (code 1) that nothing displays, naming the service.
#pragma once

#include <cstdint>

#include "core/session/session_host.h"
#include "core/text/str.h"

namespace quillo {

// Posts "<text>" as a log line of the service; a text longer than a notice holds is cut.
void PostLogLine(SessionHost& host, int32_t service, StrView8 text);

// A wire value that a session keeps and sends back later did not fit its field and was refused
// (rather than kept cut): logs what it was and how long it was.
void LogRefusedIdentifier(SessionHost& host, int32_t service, StrView8 what, int32_t length);
// The text of that log line, for parsers that raise records of their own.
void FormatRefusedIdentifier(StrView8 what, int32_t length, EditStr8& out);

}  // namespace quillo
