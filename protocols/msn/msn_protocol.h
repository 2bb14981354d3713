// The fixed texts and sizes of the MSN dialogue.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::msn {

inline constexpr int32_t kNotificationLineCapacity = 1500;
inline constexpr int32_t kSwitchboardLineCapacity = 5000;
// Personal-message payloads on the notification connection: at most this much is kept.
inline constexpr int64_t kNotificationPayloadKeep = 64 * 1024;

inline constexpr StrView8 kDispatchVersions = "MSNP9 MSNP8 CVR0";
inline constexpr StrView8 kNotificationVersions = "MSNP11 MSNP10 CVR0";
// Both end with a space: the login follows directly.
inline constexpr StrView8 kDispatchClientVersion = "0x0419 winnt 5.1 i386 MSNMSGR 6.0.0602 MSMSGS ";
inline constexpr StrView8 kNotificationClientVersion =
    "0x0409 winnt 5.1 i386 MSNMSGR 6.0.0602 MSMSGS ";
inline constexpr StrView8 kClientCapabilities = "268435492";
// Timestamps older than any list, so the server always sends the complete list.
inline constexpr StrView8 kListTimestamps =
    "2005-08-31T05:59:34.6470000-07:00 2005-08-31T07:01:44.3470000-07:00";
// The personal message; the status text goes between the PSM tags.
inline constexpr StrView8 kPersonalMessageStart = "<Data><PSM>";
inline constexpr StrView8 kPersonalMessageEnd = "</PSM><CurrentMedia></CurrentMedia></Data>";

// The service's own sender of system messages on the switchboard.
inline constexpr StrView8 kSystemSender = "Hotmail";

}  // namespace quillo::msn
