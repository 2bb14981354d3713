// The account settings of the two XMPP services that only the XMPP sessions read.
#pragma once

#include <cstdint>

#include "core/model/protocol_id.h"
#include "core/text/str.h"

namespace quillo::xmpp {

// 1: a server that cannot encrypt the stream may still be used (the login then goes in clear,
// never the bare password); 0 or missing: such a server is refused.
inline constexpr StrView8 kJabberAllowUnencrypted = "Jabber_allow_unencrypted";
inline constexpr StrView8 kGoogleAllowUnencrypted = "Google_allow_unencrypted";

inline StrView8 AllowUnencryptedKey(int32_t service) {
    return service == kGoogleTalk ? kGoogleAllowUnencrypted : kJabberAllowUnencrypted;
}

}  // namespace quillo::xmpp
