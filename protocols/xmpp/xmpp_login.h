// The two halves of an XMPP login: the user part goes into the login queries, the domain
// addresses the stream.
#pragma once

#include "core/text/str.h"

namespace quillo::xmpp {

struct XmppLoginParts {
    StrView8 user;    // before the first '@', or the whole login when it has none
    StrView8 domain;  // after that '@', or the account's host when the login has none
};

// The account finds its server from the domain (DNS SRV records) when its server field is empty
// or names the domain itself; any other host is connected to as given.
inline bool DiscoversServer(StrView8 host, StrView8 domain) {
    return host.IsEmpty() || host.EqualsNoCase(domain);
}

inline XmppLoginParts SplitLogin(StrView8 login, StrView8 host) {
    const int32_t at = login.FindChar('@');
    if (at < 0) return {login, host};
    return {login.Left(at), login.From(at + 1)};
}

}  // namespace quillo::xmpp
