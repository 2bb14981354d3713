// The session's view of its one connection. The real one wraps the networking layer's
// Connection (xmpp_net_link.h); tests put a scripted one in its place.
#pragma once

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
    // Starts connecting; false only when no socket can be made. The outcome arrives as
    // OnConnected or OnClosed on the listener.
    virtual bool Connect() = 0;
    // One send of the whole text; 0 on error (OnClosed follows).
    virtual int32_t Send(StrView8 bytes) = 0;
    // Upgrades the established plain stream to TLS in place, with the same certificate and
    // host-name checks as a secure connection; bytes that arrive in the clear from now on are
    // dropped. OnConnected comes again once TLS is up, OnClosed when it fails. False when no
    // upgrade can start.
    virtual bool StartTls() = 0;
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
