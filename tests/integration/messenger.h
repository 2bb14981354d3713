// The messenger's core as the programs put it together (settings, session manager with the XMPP
// sessions, an event sink), without a window, on a loop of its own whose timers run on a manual
// clock. Tests command it through the manager and wait for the events it shows.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/session_manager/session_manager.h"
#include "core/session_manager/ui_event_sink.h"
#include "net/srv_lookup.h"
#include "platform/clock.h"
#include "platform/main_loop.h"
#include "tests/support/memory_settings.h"

namespace quillo::integration {

// Settings kept in memory.

// Every event as one line "<service>: <event>", kept until a test takes it.
class EventLog final : public UiEventSink {
  public:
    void OnEvent(const Record& record) override;
    void OnServiceOffline(int32_t service) override;
    void OnListRefresh() override {}
    void OnServiceStarting(const AccountRecord& account) override;

    // Takes the first line not taken yet that equals line; false when there is none.
    bool Take(const std::string& line);
    // The lines not taken yet that begin with prefix: counted, or taken in their order.
    int Count(const std::string& prefix) const;
    std::vector<std::string> TakeAll(const std::string& prefix);
    std::string Pending() const;

  private:
    std::deque<std::string> lines_;
};

class Messenger {
  public:
    static constexpr int kWaitMs = 10000;

    // Accounts without a server of their own find one with resolver (null: the system's).
    explicit Messenger(const std::shared_ptr<net::SrvResolver>& resolver = nullptr);
    ~Messenger();

    SessionManager& manager() { return manager_; }
    platform::MainLoop& loop() { return loop_; }
    // Pumps the loop until the event line arrives (and takes it); false after timeout_ms.
    bool Await(const std::string& line, int timeout_ms = kWaitMs);
    // Pumps the loop until done() holds.
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = kWaitMs);
    // Moves the manager's timers on by ms and runs what is due.
    void AdvanceTimers(int64_t ms);
    std::string Pending() const { return events_.Pending(); }
    int Count(const std::string& prefix) const { return events_.Count(prefix); }
    std::vector<std::string> TakeAll(const std::string& prefix) { return events_.TakeAll(prefix); }

  private:
    platform::ManualClock clock_;
    platform::MainLoop loop_{clock_};
    testing::MemorySettings settings_;
    EventLog events_;
    SessionManager manager_{settings_, loop_.timers()};
};

}  // namespace quillo::integration
