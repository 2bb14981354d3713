// Where a Jabber account connects when only its address is given (RFC 6120, section 3.2, and
// direct TLS, XEP-0368): the SRV targets of the address's domain, then the domain itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/str.h"
#include "net/srv_lookup.h"

namespace quillo::xmpp {

struct XmppTarget {
    std::string host;
    uint16_t port = 0;
    bool direct_tls = false;  // TLS from the first byte; otherwise STARTTLS

    bool operator==(const XmppTarget&) const = default;
};

// More targets than this are not tried (a hostile answer could list thousands).
inline constexpr size_t kMaxXmppTargets = 16;
inline constexpr uint16_t kXmppClientPort = 5222;

// The account discovers its server when the server field is empty or names the domain itself.
bool DiscoversServer(StrView8 host, StrView8 domain);

// The attempts in order: the targets of _xmpps-client._tcp (direct TLS) and of
// _xmpp-client._tcp (STARTTLS), each in RFC 2782 order, merged by priority with direct TLS
// first where priorities are equal; a service whose only record is "." is not offered. Then the
// domain on 5222, unless already listed. Whatever the target, TLS checks the certificate
// against the domain.
std::vector<XmppTarget> PlanXmppTargets(StrView8 domain, net::SrvResolver& resolver,
                                        const net::SrvRandom& random);

}  // namespace quillo::xmpp
