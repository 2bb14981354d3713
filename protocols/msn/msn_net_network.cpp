#include "protocols/msn/msn_net_network.h"

#include "net/connection.h"
#include "protocols/msn/passport_login.h"

namespace quillo::msn {
namespace {

class NetMsnLink final : public MsnLink {
  public:
    NetMsnLink(ConnectionListener& listener, platform::MainLoop& loop)
        : listener_(listener), connection_(listener, 0, loop) {}

    void Open(StrView8 host, int32_t port) override {
        connection_.SetHost(host);
        connection_.SetPort(port);
        // Without a socket nothing else would ever be reported.
        if (!connection_.Connect()) listener_.OnClosed(kClosedOnError);
    }
    int32_t Send(StrView8 bytes) override { return connection_.Send(bytes); }
    void Close() override { connection_.Disconnect(); }

  private:
    ConnectionListener& listener_;
    net::Connection connection_;
};

}  // namespace

NetMsnNetwork::NetMsnNetwork(platform::MainLoop& loop, StrView8 passport_host,
                             int64_t passport_deadline_ms)
    : loop_(loop), passport_host_(passport_host), passport_deadline_ms_(passport_deadline_ms) {}

std::unique_ptr<MsnLink> NetMsnNetwork::NewLink(ConnectionListener& listener) {
    return std::make_unique<NetMsnLink>(listener, loop_);
}

std::unique_ptr<PassportSignIn> NetMsnNetwork::NewPassport(PassportListener& listener,
                                                           StrView8 login, StrView8 password) {
    return std::make_unique<PassportLogin>(listener, login, password, passport_host_, loop_,
                                           passport_deadline_ms_);
}

}  // namespace quillo::msn
