// Runs the program's MainLoop inside the Qt event loop: messages posted from any thread are
// delivered from the Qt loop soon after they are posted (also inside nested loops such as modal
// dialogs), and while any interval timer runs a Qt timer drives the loop's 100 ms system period.
#pragma once

#include <QTimer>
#include <atomic>
#include <memory>

#include "platform/main_loop.h"
#include "platform/qt/deferred_calls.h"

namespace quillo::platform {

class QtLoopBridge {
  public:
    // Needs a QCoreApplication. Takes over the loop's wake hook and its timers' activity hook.
    explicit QtLoopBridge(MainLoop& loop);
    ~QtLoopBridge();
    QtLoopBridge(const QtLoopBridge&) = delete;
    QtLoopBridge& operator=(const QtLoopBridge&) = delete;

    // Whether the Qt timer for the next system period is waiting.
    bool TickTimerActive() const { return tick_timer_.isActive(); }

  private:
    // Shared with the wake hook, which may still run on a posting thread after the bridge is gone.
    struct WakeState {
        std::atomic<bool> pending{false};  // a drain is queued
        bool closed = false;               // the bridge is gone; read and written on the Qt thread
        DeferredCalls calls;
    };

    // Any thread, also after the bridge is gone (bridge is then never dereferenced): queues one
    // drain unless one is queued already.
    static void RequestDrain(QtLoopBridge* bridge, const std::shared_ptr<WakeState>& state);
    void Drain();
    void ScheduleTick();

    MainLoop& loop_;
    QTimer tick_timer_;
    std::shared_ptr<WakeState> wake_ = std::make_shared<WakeState>();
};

}  // namespace quillo::platform
