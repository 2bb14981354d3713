// The Yahoo session's connection on the network: plain TCP with received bytes delivered one
// at a time.
#pragma once

#include "net/connection.h"
#include "platform/main_loop.h"
#include "protocols/yahoo/yahoo_link.h"

namespace quillo {

class NetYahooLink final : public YahooLink {
  public:
    NetYahooLink(ConnectionListener& listener, platform::MainLoop& loop);

    void SetHost(StrView8 host) override { connection_.SetHost(host); }
    void SetPort(int32_t port) override { connection_.SetPort(port); }
    bool Connect() override { return connection_.Connect(); }
    void Disconnect() override { connection_.Disconnect(); }
    int32_t Send(StrView8 bytes) override { return connection_.Send(bytes); }
    int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) override {
        return connection_.SendLast(bytes, deadline);
    }
    void EndLoginExchange() override { connection_.EndLoginExchange(); }

  private:
    net::Connection connection_;
};

// Network connections whose events arrive through the given loop.
YahooLinkFactory NetYahooLinks(platform::MainLoop& loop = platform::DefaultLoop());

}  // namespace quillo
