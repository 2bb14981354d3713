/*
 * Adapts one net::Connection to the XmppLink interface that the session drives. Apart from the
 * choice of target, calls go straight on to the connection. A target is set before Connect: either
 * a fixed host, or a domain with a planner that works out the servers to try. The factory supplies
 * the loop, resolver and random source that its links share.
 */
#include "protocols/xmpp/xmpp_net_link.h"

#include <memory>
#include <string>
#include <utility>

#include "net/connection.h"
#include "protocols/xmpp/xmpp_server_plan.h"

namespace quillo::xmpp {
namespace {

class NetLink final : public XmppLink {
  public:
    NetLink(ConnectionListener& listener, int32_t chunk_size, platform::MainLoop& loop,
            std::shared_ptr<net::SrvResolver> resolver, net::SrvRandom random)
        : connection_(listener, chunk_size, loop),
          resolver_(std::move(resolver)),
          random_(std::move(random)) {}

    // A host the user named is checked by its own name: the user chose it, as nobody can choose
    // an SRV answer.
    void SetTarget(StrView8 host, int32_t port, bool secure) override {
        connection_.SetHost(host);
        connection_.SetPort(port);
        connection_.SetSecure(secure);
        // A link can be given a new target for another Connect, so the TLS name and planner left
        // by an earlier discovered target are cleared.
        connection_.SetTlsName({});
        connection_.SetPlanner({});
    }
    void SetDiscoveredTarget(StrView8 domain, int32_t fallback_port,
                             bool fallback_secure) override {
        // A port outside 1 to 65535 becomes 5222; a bare cast would wrap, turning 70000 into 4464.
        const uint16_t port = fallback_port > 0 && fallback_port <= 65535
                                  ? static_cast<uint16_t>(fallback_port)
                                  : kXmppClientPort;
        // Comes first, because SetTarget clears the TLS name and the planner set below.
        SetTarget(domain, port, fallback_secure);
        connection_.SetTlsName(domain);
        // The planner holds its own copies and does not capture this, since it may run on a worker
        // thread after the link is gone.
        connection_.SetPlanner([resolver = resolver_, random = random_,
                                name = std::string(domain.Sv()), port, fallback_secure] {
            return PlanXmppTargets(name, *resolver, random, port, fallback_secure);
        });
    }
    bool Encrypted() const override { return connection_.IsEncrypted(); }
    bool Connect() override { return connection_.Connect(); }
    int32_t Send(StrView8 bytes) override { return connection_.Send(bytes); }
    int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) override {
        return connection_.SendLast(bytes, deadline);
    }
    bool StartTls() override { return connection_.StartTls(); }
    void Disconnect() override { connection_.Disconnect(); }
    void EndLoginExchange() override { connection_.EndLoginExchange(); }
    bool ChannelBinding(StrView8 type, EditStr8& out) override {
        return connection_.ChannelBinding(type, out);
    }

  private:
    net::Connection connection_;
    const std::shared_ptr<net::SrvResolver> resolver_;
    const net::SrvRandom random_;
};

}  // namespace

XmppLinkFactory NetLinkFactory(platform::MainLoop& loop, std::shared_ptr<net::SrvResolver> resolver,
                               net::SrvRandom random) {
    // The planner dereferences the resolver unchecked, so the default is filled in before a link
    // is made.
    if (!resolver) resolver = std::make_shared<net::SystemSrvResolver>();
    if (!random) random = net::DefaultSrvRandom();
    // loop is held by reference and must outlive the factory.
    return [&loop, resolver, random](ConnectionListener& listener,
                                     int32_t chunk_size) -> std::unique_ptr<XmppLink> {
        return std::make_unique<NetLink>(listener, chunk_size, loop, resolver, random);
    };
}

}  // namespace quillo::xmpp
