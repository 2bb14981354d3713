// The session's view of one TCP connection. The real one wraps the networking layer's
// Connection; tests put a scripted one in its place, so the whole sign-on can be driven by
// feeding bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/session/connection_listener.h"
#include "core/text/str.h"

namespace quillo::oscar {

class OscarLink {
  public:
    virtual ~OscarLink() = default;
    // Starts connecting; false only when no socket can be made.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // One send; 0 on error.
    virtual int32_t Send(StrView8 bytes) = 0;
    // The goodbye: sent, then waits (at most until the deadline) for it to leave.
    virtual int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline) {
        (void)deadline;
        return Send(bytes);
    }
    // The login exchange (up to the whole contact list) is over: reads need no quick ACK.
    virtual void EndLoginExchange() {}
    virtual bool IsConnected() const = 0;
};

// Makes a connection to host:port that reports to listener one byte at a time.
using OscarLinkFactory = std::function<std::unique_ptr<OscarLink>(ConnectionListener& listener,
                                                                  StrView8 host, int32_t port)>;

}  // namespace quillo::oscar
