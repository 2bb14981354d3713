// Where a Jabber account connects when only its address is given (RFC 6120, section 3.2, and
// direct TLS, XEP-0368): the SRV targets of the address's domain, then the domain itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/text/str.h"
#include "net/connect_target.h"
#include "net/srv_lookup.h"
#include "protocols/xmpp/xmpp_login.h"

namespace quillo::xmpp {

// A server to try; without direct TLS the stream is secured with STARTTLS.
using XmppTarget = net::ConnectTarget;

// More targets than this are not tried (a hostile answer could list thousands).
inline constexpr size_t kMaxXmppTargets = 16;
inline constexpr uint16_t kXmppClientPort = 5222;

// The attempts in order: the targets of _xmpps-client._tcp (direct TLS) and of
// _xmpp-client._tcp (STARTTLS), each in RFC 2782 order, merged by priority with direct TLS
// first where priorities are equal; a service whose only record is "." is not offered. Then the
// domain itself on fallback_port (direct TLS when fallback_direct_tls), unless already listed. A
// domain that is a dotted address has no records to look up. Whatever the target, TLS checks
// the certificate against the domain.
std::vector<XmppTarget> PlanXmppTargets(StrView8 domain, net::SrvResolver& resolver,
                                        const net::SrvRandom& random,
                                        uint16_t fallback_port = kXmppClientPort,
                                        bool fallback_direct_tls = false);

}  // namespace quillo::xmpp
