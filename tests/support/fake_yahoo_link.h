// The Yahoo session's connection played by a test: the link notes what the session asked of it
// and what it sent in a state the test keeps.
#pragma once

#include <cstdint>
#include <string>

#include "core/session/connection_listener.h"
#include "protocols/yahoo/yahoo_link.h"

namespace quillo::testing {

// What one stand-in connection saw.
struct FakeLinkState {
    ConnectionListener* listener = nullptr;
    std::string host;
    int32_t port = 0;
    bool connect_called = false;
    bool disconnected = false;
    bool connect_result = true;
    std::string sent;
};

class FakeLink : public YahooLink {
  public:
    explicit FakeLink(FakeLinkState& state) : state_(state) {}
    void SetHost(StrView8 host) override { state_.host = host.ToStd(); }
    void SetPort(int32_t port) override { state_.port = port; }
    bool Connect() override {
        state_.connect_called = true;
        return state_.connect_result;
    }
    void Disconnect() override { state_.disconnected = true; }
    int32_t Send(StrView8 bytes) override {
        state_.sent.append(bytes.Sv());
        return bytes.Length();
    }

  private:
    FakeLinkState& state_;
};

}  // namespace quillo::testing
