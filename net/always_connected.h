// The connection manager of a system where the network is simply there (Linux): the data
// connection counts as up and is never requested.
#pragma once

#include "net/connection_manager.h"

namespace quillo::net {

class AlwaysConnected final : public ConnectionManager {
  public:
    bool IsAlwaysConnected() const override { return true; }
    int32_t MapDestination(StrView16, NetworkDestination&) override { return 0; }
    int32_t RequestConnection(const ConnectionRequest&) override { return 0; }
    bool WaitForChange() override { return false; }
    void Interrupt() override {}
    int32_t QueryStatus(uint32_t& status) override {
        status = kStatusConnected;
        return 0;
    }
    void Release(bool) override {}
};

}  // namespace quillo::net
