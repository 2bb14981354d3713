/*
 * Keeps a requested status and a connection state per service and reports changes through one
 * callback. The connection events go through SetState, which also stops the blink timer once no
 * service is connecting. Timer and phase are shared, so services that connect at the same time
 * blink in step. The callback runs last, after state and timer are up to date, so it can read the
 * new values back.
 */
#include "ui/main_window/connection_states.h"

#include <algorithm>
#include <utility>

namespace quillo::ui {

ConnectionStates::ConnectionStates(platform::Timers& timers, std::function<void()> changed)
    : changed_(std::move(changed)), blink_timer_(timers, [this] { OnBlink(); }) {}

// Null for an invalid service number; callers have to test for it, as the number becomes an array
// index here.
ConnectionStates::Service* ConnectionStates::Find(int32_t service) {
    return IsValidService(service) ? &services_[static_cast<size_t>(service - kFirstService)]
                                   : nullptr;
}

const ConnectionStates::Service* ConnectionStates::Find(int32_t service) const {
    return IsValidService(service) ? &services_[static_cast<size_t>(service - kFirstService)]
                                   : nullptr;
}

ConnectionState ConnectionStates::StateOf(int32_t service) const {
    const Service* s = Find(service);
    return s != nullptr ? s->state : ConnectionState::kOffline;
}

bool ConnectionStates::AnyConnected() const {
    return std::any_of(services_.begin(), services_.end(),
                       [](const Service& s) { return s.state == ConnectionState::kConnected; });
}

int32_t ConnectionStates::RequestedStatus(int32_t service) const {
    const Service* s = Find(service);
    return s != nullptr ? s->requested_status : 0;
}

void ConnectionStates::SetRequestedStatus(int32_t service, int32_t status) {
    Service* s = Find(service);
    if (s == nullptr) return;
    s->requested_status = status;
    if (changed_) changed_();
}

int32_t ConnectionStates::ShownStatus(int32_t service) const {
    const Service* s = Find(service);
    if (s == nullptr || s->state == ConnectionState::kOffline) return 0;
    // With requested status 5, a connecting service shows 5 and 0 in turn, changing at each tick.
    if (s->state == ConnectionState::kConnecting && !blink_phase_) return 0;
    return s->requested_status;
}

void ConnectionStates::Connecting(int32_t service) {
    // Checked before arming: SetState returns early for an unknown service and would leave the
    // timer running with nothing connecting.
    if (Find(service) == nullptr) return;
    // A blink timer held by a suspension of all timers stays held.
    if (!blink_timer_.Running() && !blink_timer_.Suspended()) blink_timer_.Arm(kBlinkIntervalMs);
    SetState(service, ConnectionState::kConnecting);
}

void ConnectionStates::Connected(int32_t service) {
    SetState(service, ConnectionState::kConnected);
}

void ConnectionStates::Disconnected(int32_t service) {
    SetState(service, ConnectionState::kOffline);
}

void ConnectionStates::SetState(int32_t service, ConnectionState state) {
    Service* s = Find(service);
    if (s == nullptr) return;
    s->state = state;
    const bool any_connecting =
        std::any_of(services_.begin(), services_.end(),
                    [](const Service& x) { return x.state == ConnectionState::kConnecting; });
    // With two services connecting, the first to finish leaves the timer running and the second
    // stops it. The phase keeps its last value, which ShownStatus ignores unless a service is
    // connecting.
    if (!any_connecting) blink_timer_.Disarm();
    if (changed_) changed_();
}

void ConnectionStates::OnBlink() {
    blink_phase_ = !blink_phase_;
    if (changed_) changed_();
}

}  // namespace quillo::ui
