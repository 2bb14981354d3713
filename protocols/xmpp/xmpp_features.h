// What a server announces in <stream:features> (XMPP core, RFC 6120) that the login cares about.
#pragma once

#include <cstdint>

namespace quillo::xmpp {

// SASL mechanisms the client knows, as bits of XmppFeatures::mechanisms.
enum XmppMechanism : uint32_t {
    kMechanismScramSha1 = 1,
    kMechanismPlain = 2,
    kMechanismScramSha256 = 4,
    kMechanismScramSha1Plus = 8,
    kMechanismScramSha256Plus = 16,
};
inline constexpr uint32_t kMechanismsPlus = kMechanismScramSha1Plus | kMechanismScramSha256Plus;

// Channel-binding types a server lists (XEP-0440), as bits of XmppFeatures::binding_types.
enum XmppBindingType : uint32_t {
    kBindingExporter = 1,  // tls-exporter
    kBindingEndPoint = 2,  // tls-server-end-point
    kBindingOther = 4,     // any other type (tls-unique ...)
};

struct XmppFeatures {
    bool starttls = false;              // urn:ietf:params:xml:ns:xmpp-tls
    uint32_t mechanisms = 0;            // XmppMechanism bits of urn:ietf:params:xml:ns:xmpp-sasl
    bool binding_types_listed = false;  // urn:xmpp:sasl-cb:0 was announced
    uint32_t binding_types = 0;         // XmppBindingType bits
    bool iq_auth = false;  // http://jabber.org/features/iq-auth: the legacy login is offered
    bool bind = false;     // urn:ietf:params:xml:ns:xmpp-bind
    bool session = false;  // urn:ietf:params:xml:ns:xmpp-session
    bool stream_management = false;  // urn:xmpp:sm:3
};

}  // namespace quillo::xmpp
