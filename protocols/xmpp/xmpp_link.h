// The session's view of its one connection. The real one wraps the networking layer's
// Connection (xmpp_net_link.h); tests put a scripted one in its place.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/session/connection_listener.h"
#include "core/text/str.h"

namespace quillo::xmpp {

class XmppLink {
  public:
    virtual ~XmppLink() = default;
    virtual void SetTarget(StrView8 host, int32_t port, bool secure) = 0;
    // In place of SetTarget, when the account names no server of its own: the connection finds
    // the domain's servers (DNS SRV records) and tries them in turn, then the domain itself on
    // fallback_port (TLS from the first byte when fallback_secure). TLS checks the certificate
    // against the domain, whichever server it reaches. Links that cannot look up go to the
    // domain.
    virtual void SetDiscoveredTarget(StrView8 domain, int32_t fallback_port, bool fallback_secure) {
        SetTarget(domain, fallback_port, fallback_secure);
    }
    // Starts connecting; false only when no socket can be made. The outcome arrives as
    // OnConnected or OnClosed on the listener.
    virtual bool Connect() = 0;
    // One send of the whole text; 0 on error (OnClosed follows).
    virtual int32_t Send(StrView8 bytes) = 0;
    // The goodbye: sent, then waits (at most until the deadline) for it to leave.
    virtual int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
        (void)deadline;
        return Send(bytes);
    }
    // Upgrades the established plain stream to TLS in place, with the same certificate and
    // host-name checks as a secure connection; bytes that arrive in the clear from now on are
    // dropped. OnConnected comes again once TLS is up, OnClosed when it fails. False when no
    // upgrade can start.
    virtual bool StartTls() = 0;
    // The established stream is under TLS (from the first byte, or after StartTls).
    virtual bool Encrypted() const { return false; }
    // Ends the connection without a report to the listener.
    virtual void Disconnect() {}
    // The login exchange (up to the whole roster) is over: received bytes need no quick ACK.
    virtual void EndLoginExchange() {}
    // The channel-binding data of the established TLS stream for a SASL -PLUS mechanism
    // ("tls-exporter", "tls-server-end-point"); false when it has none of that type.
    virtual bool ChannelBinding(StrView8 type, EditStr8& out) {
        (void)type;
        out.Zero();
        return false;
    }
};

// Makes a connection that reports to listener in pieces of at most chunk_size bytes.
using XmppLinkFactory =
    std::function<std::unique_ptr<XmppLink>(ConnectionListener& listener, int32_t chunk_size)>;

}  // namespace quillo::xmpp
