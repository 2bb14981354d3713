#include "platform/qt/qt_loop_bridge.h"

#include <algorithm>

namespace quillo::platform {

QtLoopBridge::QtLoopBridge(MainLoop& loop) : loop_(loop) {
    tick_timer_.setSingleShot(true);
    tick_timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick_timer_, &QTimer::timeout, &tick_timer_, [this] { Drain(); });

    std::weak_ptr<WakeState> weak_state = wake_;
    loop_.SetWakeHook([this, weak_state] {
        if (const std::shared_ptr<WakeState> state = weak_state.lock()) RequestDrain(this, state);
    });
    loop_.timers().SetActivityHook([this](bool) { ScheduleTick(); });
    ScheduleTick();
    // Messages posted before the bridge existed are delivered as well.
    RequestDrain(this, wake_);
}

QtLoopBridge::~QtLoopBridge() {
    wake_->closed = true;
    loop_.timers().SetActivityHook({});
    loop_.SetWakeHook({});
}

void QtLoopBridge::RequestDrain(QtLoopBridge* bridge, const std::shared_ptr<WakeState>& state) {
    // Posts between two drains ask for one drain only.
    if (state->pending.exchange(true)) return;
    // The bridge is only touched on the Qt thread, after checking there that it still exists.
    state->calls.Post([bridge, weak_state = std::weak_ptr<WakeState>(state)] {
        const std::shared_ptr<WakeState> live = weak_state.lock();
        if (live && !live->closed) bridge->Drain();
    });
}

void QtLoopBridge::Drain() {
    wake_->pending = false;
    loop_.ProcessPending();
    ScheduleTick();
}

void QtLoopBridge::ScheduleTick() {
    const std::optional<int64_t> due = loop_.timers().NextTickDue();
    if (!due) {
        tick_timer_.stop();
        return;
    }
    const int64_t wait =
        std::clamp<int64_t>(*due - loop_.clock().TickCount(), 0, Timers::kSystemPeriodMs);
    tick_timer_.start(static_cast<int>(wait));
}

}  // namespace quillo::platform
