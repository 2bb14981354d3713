// The real connection behind an OSCAR session: a networking-layer Connection delivering bytes
// one at a time.
#pragma once

#include "net/connection.h"
#include "protocols/oscar/oscar_link.h"

namespace quillo::oscar {

class NetOscarLink final : public OscarLink {
  public:
    NetOscarLink(ConnectionListener& listener, StrView8 host, int32_t port,
                 platform::MainLoop& loop = platform::DefaultLoop());

    bool Connect() override { return connection_.Connect(); }
    void Disconnect() override { connection_.Disconnect(); }
    int32_t Send(StrView8 bytes) override { return connection_.Send(bytes); }
    int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) override {
        return connection_.SendLast(bytes, deadline);
    }
    void EndLoginExchange() override { connection_.EndLoginExchange(); }
    bool IsConnected() const override { return connection_.IsConnected(); }

  private:
    net::Connection connection_;
};

// Links over real sockets for sessions made on this loop.
OscarLinkFactory NetOscarLinks(platform::MainLoop& loop = platform::DefaultLoop());

}  // namespace quillo::oscar
