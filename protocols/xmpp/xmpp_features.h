// What a server announces in <stream:features> (XMPP core, RFC 6120) that the login cares about.
#pragma once

#include <cstdint>

namespace quillo::xmpp {

// SASL mechanisms the client knows, as bits of XmppFeatures::mechanisms.
enum XmppMechanism : uint32_t {
    kMechanismScramSha1 = 1,
    kMechanismPlain = 2,
};

struct XmppFeatures {
    bool starttls = false;    // urn:ietf:params:xml:ns:xmpp-tls
    uint32_t mechanisms = 0;  // XmppMechanism bits of urn:ietf:params:xml:ns:xmpp-sasl
    bool iq_auth = false;     // http://jabber.org/features/iq-auth: the legacy login is offered
    bool bind = false;        // urn:ietf:params:xml:ns:xmpp-bind
    bool session = false;     // urn:ietf:params:xml:ns:xmpp-session
};

}  // namespace quillo::xmpp
