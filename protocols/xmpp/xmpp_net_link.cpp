/*
 * Adapts the networking layer's connection to the link interface the session uses, each call
 * passing straight through. The factory fixes the loop in advance, and its caller later supplies
 * the listener and chunk size and owns the link it gets back.
 */
#include "protocols/xmpp/xmpp_net_link.h"

#include <memory>

#include "net/connection.h"

namespace quillo::xmpp {
namespace {

class NetLink final : public XmppLink {
  public:
    NetLink(ConnectionListener& listener, int32_t chunk_size, platform::MainLoop& loop)
        : connection_(listener, chunk_size, loop) {}

    void SetTarget(StrView8 host, int32_t port, bool secure) override {
        connection_.SetHost(host);
        connection_.SetPort(port);
        connection_.SetSecure(secure);
    }
    bool Connect() override { return connection_.Connect(); }
    int32_t Send(StrView8 bytes) override { return connection_.Send(bytes); }
    bool StartTls() override { return connection_.StartTls(); }
    bool ChannelBinding(StrView8 type, EditStr8& out) override {
        return connection_.ChannelBinding(type, out);
    }

  private:
    // Held by value, so it is destroyed together with the link.
    net::Connection connection_;
};

}  // namespace

XmppLinkFactory NetLinkFactory(platform::MainLoop& loop) {
    // The loop is captured by reference and must outlive every copy of this factory that may still
    // be called.
    return [&loop](ConnectionListener& listener, int32_t chunk_size) -> std::unique_ptr<XmppLink> {
        return std::make_unique<NetLink>(listener, chunk_size, loop);
    };
}

}  // namespace quillo::xmpp
