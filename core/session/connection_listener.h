// What a connection reports to the session that owns it, always on the loop thread.
#pragma once

#include <cstdint>

#include "core/model/connection_fault.h"
#include "core/text/str.h"

namespace quillo {

enum CloseReason : int32_t {
    kClosedByPeer = 2,   // orderly close by the peer
    kClosedOnError = 4,  // any socket error, or loss of the data connection
};

class ConnectionListener {
  public:
    virtual ~ConnectionListener() = default;

    // One received byte; used by connections created with chunk size 0.
    virtual void OnByte(uint8_t byte) { (void)byte; }
    // Why the attempt failed, when the connection can tell; comes just before OnClosed(4).
    virtual void OnFault(const ConnectionFault& fault) { (void)fault; }
    // The connection is gone; reported exactly once per connection.
    virtual void OnClosed(int32_t reason) { (void)reason; }
    // The TCP (and, when asked for, TLS) connection is established.
    virtual void OnConnected() {}
    // Received bytes, at most the connection's chunk size. The result is a parser error code
    // that the connection ignores.
    virtual int32_t OnChunk(StrView8 bytes) {
        (void)bytes;
        return 0;
    }
};

}  // namespace quillo
