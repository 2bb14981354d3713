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
    kSocketSendQueueFull = 4,  // more bytes waited to be written than a connection may hold
    kSocketSendStalled = 5,    // the peer took none of the waiting bytes for the stall time
};

// One received block of the stream, as one read returned it. Blocks are reused: the loop side
// hands each delivered one back to its connection's reader. A block holds what one delivery
// message may pass on (SocketWorker::kDeliveryBudget), so a burst is read in few calls.
struct ReceivedChunk {
    static constexpr int32_t kCapacity = 16 * 1024;
    int32_t length = 0;
    std::array<char, kCapacity> bytes;
};

}  // namespace quillo::net
