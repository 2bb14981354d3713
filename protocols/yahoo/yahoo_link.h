// The Yahoo session's view of its TCP connection: the few operations it uses, so the session can
// run on the network connection or, in tests, on a scripted stand-in.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/session/connection_listener.h"
#include "core/text/str.h"

namespace quillo {

class YahooLink {
  public:
    virtual ~YahooLink() = default;
    virtual void SetHost(StrView8 host) = 0;
    virtual void SetPort(int32_t port) = 0;
    // False only when no connection attempt could be started.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // 0 on error (the listener then hears OnClosed).
    virtual int32_t Send(StrView8 bytes) = 0;
    // The goodbye: sent, then waits (at most until the deadline) for it to leave.
    virtual int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
        (void)deadline;
        return Send(bytes);
    }
    // The login exchange (up to the first buddy list) is over: reads need no quick ACK.
    virtual void EndLoginExchange() {}
};

// Makes a connection that reports to the listener byte by byte.
using YahooLinkFactory = std::function<std::unique_ptr<YahooLink>(ConnectionListener& listener)>;

}  // namespace quillo
