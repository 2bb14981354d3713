// A service that brings up a data connection on request and reports its status; DataConnection
// drives it from its watching thread. On Linux the network is simply there and AlwaysConnected
// stands in; the tests script a manager that has to bring the link up.
#pragma once

#include <array>
#include <cstdint>

#include "core/text/str.h"

namespace quillo::net {

// The destination network an address maps to.
struct NetworkDestination {
    std::array<uint8_t, 16> guid{};
    friend bool operator==(const NetworkDestination&, const NetworkDestination&) = default;
};

// Status values of the service.
enum ConnectionStatus : uint32_t {
    kStatusConnected = 0x10,
    kStatusDisconnected = 0x20,  // exactly this value; others with bit 0x20 are failures
    kStatusFailureBit = 0x20,
    kStatusWaitingBit = 0x40,
};

// One connection request, as the watching thread makes it.
struct ConnectionRequest {
    static constexpr uint32_t kParamDestination = 0x1;
    static constexpr uint32_t kFlagProxyHttp = 0x1;
    static constexpr uint32_t kPriorityUserInteractive = 0x8000;

    uint32_t size = 64;
    uint32_t params = kParamDestination;
    uint32_t flags = 0;
    uint32_t priority = kPriorityUserInteractive;
    bool exclusive = false;
    bool disabled = false;
    NetworkDestination destination;
};

class ConnectionManager {
  public:
    virtual ~ConnectionManager() = default;

    // True where no data connection needs bringing up: sockets connect at once.
    virtual bool IsAlwaysConnected() const { return false; }
    // 0 and the destination that url maps to, or an error code.
    virtual int32_t MapDestination(StrView16 url, NetworkDestination& destination) = 0;
    // Asks for the connection; the answer comes as status changes. 0 or an error code.
    virtual int32_t RequestConnection(const ConnectionRequest& request) = 0;
    // Blocks until the connection's status may have changed (true) or Interrupt is called (false).
    virtual bool WaitForChange() = 0;
    // Any thread: ends the current or the next WaitForChange.
    virtual void Interrupt() = 0;
    // 0 and the current status, or an error code.
    virtual int32_t QueryStatus(uint32_t& status) = 0;
    // Gives the requested connection back; cache: the system may keep it up for a while.
    virtual void Release(bool cache) = 0;
};

}  // namespace quillo::net
