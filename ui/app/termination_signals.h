// SIGTERM, SIGINT and SIGHUP end the program the way its exit command does, so that the settings
// are written on the way out (a session that logs out, a desktop that shuts down).
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace quillo::ui {

class TerminationSignals {
  public:
    // on_signal runs from the event loop after one of the signals arrived.
    explicit TerminationSignals(std::function<void()> on_signal);
    // Gives the signals their default handling back.
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the signals could not be caught (they then end the program at once).
    bool Active() const { return notifier_ != nullptr; }

  private:
    std::function<void()> on_signal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace quillo::ui
