// Per service, the status the user last asked for and the connection state (offline, connecting,
// connected), with the blink of the status bar while any service connects: a 300 ms interval
// timer toggles the blink phase, and a connecting service's icon shows its requested status only
// in the phase that is on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/model/protocol_id.h"
#include "platform/timers.h"

namespace quillo::ui {

enum class ConnectionState : int32_t { kOffline = 0, kConnecting = 1, kConnected = 2 };

class ConnectionStates {
  public:
    static constexpr int64_t kBlinkIntervalMs = 300;

    // changed runs after every change the status bar shows (states, requested statuses, the
    // blink phase).
    ConnectionStates(platform::Timers& timers, std::function<void()> changed);
    ConnectionStates(const ConnectionStates&) = delete;
    ConnectionStates& operator=(const ConnectionStates&) = delete;

    // Unknown service numbers read as offline with status offline and are never changed.
    ConnectionState StateOf(int32_t service) const;
    bool IsConnected(int32_t service) const {
        return StateOf(service) == ConnectionState::kConnected;
    }
    bool AnyConnected() const;
    int32_t RequestedStatus(int32_t service) const;
    void SetRequestedStatus(int32_t service, int32_t status);

    // The status the status bar draws: offline while the service is offline, and while it
    // connects in the off phase; otherwise the requested status.
    int32_t ShownStatus(int32_t service) const;
    bool BlinkPhase() const { return blink_phase_; }
    bool Blinking() const { return blink_timer_.Running(); }

    void Connecting(int32_t service);
    void Connected(int32_t service);
    void Disconnected(int32_t service);

  private:
    struct Service {
        int32_t requested_status = 0;
        ConnectionState state = ConnectionState::kOffline;
    };

    Service* Find(int32_t service);
    const Service* Find(int32_t service) const;
    void SetState(int32_t service, ConnectionState state);
    void OnBlink();

    std::array<Service, kServiceCount> services_{};
    bool blink_phase_ = false;
    std::function<void()> changed_;
    platform::IntervalTimer blink_timer_;
};

}  // namespace quillo::ui
