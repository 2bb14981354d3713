// The loop messages by which a socket worker's thread reports to the loop thread. wparam is the
// worker's current key in the live registry; lparam as noted.
#pragma once

#include <array>
#include <cstdint>

namespace quillo::net {

enum SocketMessage : uint32_t {
    kSocketData = 1792,        // bytes received (taken from the worker's inbox)
    kSocketConnected = 1793,   // TCP (and TLS) connection established, also after StartTls
    kSocketError = 1794,       // lparam: a SocketErrorCode
    kSocketPeerClosed = 1795,  // the peer ended the stream in order
    kSocketStartNow = 1796,    // the data connection is up
};

enum SocketErrorCode : intptr_t {
    kSocketConnectFailed = 1,  // also: TLS refused, data connection lost
    kSocketReceiveFailed = 2,
    kSocketSendFailed = 3,
};

// One received piece of the stream.
struct ReceivedChunk {
    static constexpr int32_t kCapacity = 1024;
    int32_t length = 0;
    std::array<char, kCapacity> bytes;
};

}  // namespace quillo::net
