/*
 * Runs a session manager on its own loop and turns what it reports into text lines that tests can
 * wait for. The manager calls EventLog while the loop is pumped; Await pumps until the wanted line
 * is in the log and removes it. Lines that nobody took stay in arrival order, so a later wait can
 * still find them.
 */
#include "tests/integration/messenger.h"

#include <utility>

#include "protocols/xmpp/xmpp_sessions.h"
#include "tests/protocols/xmpp/recording_listener.h"

namespace quillo::integration {

void EventLog::OnEvent(const Record& record) {
    lines_.push_back(std::to_string(record.protocol) + ": " + xmpp::testing::Describe(record));
}

void EventLog::OnServiceOffline(int32_t service) {
    lines_.push_back(std::to_string(service) + ": offline");
}

void EventLog::OnServiceStarting(const AccountRecord& account) {
    lines_.push_back(std::to_string(account.protocol) + ": starting");
}

// Removes one match only, so an event that came twice can be awaited twice.
bool EventLog::Take(const std::string& line) {
    for (auto it = lines_.begin(); it != lines_.end(); ++it) {
        if (*it == line) {
            lines_.erase(it);
            return true;
        }
    }
    return false;
}

int EventLog::Count(const std::string& prefix) const {
    int count = 0;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    for (const std::string& line : lines_) count += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return count;
}

std::vector<std::string> EventLog::TakeAll(const std::string& prefix) {
    std::vector<std::string> taken;
    std::deque<std::string> rest;
    for (std::string& line : lines_) {
        if (line.rfind(prefix, 0) == 0)
            taken.push_back(std::move(line));
        else
            rest.push_back(std::move(line));
    }
    // The lines that did not match stay in their old order.
    lines_.swap(rest);
    return taken;
}

std::string EventLog::Pending() const {
    std::string all;
    for (const std::string& line : lines_) all += "\n  " + line;
    return all;
}

Messenger::Messenger(const std::shared_ptr<net::SrvResolver>& resolver) {
    xmpp::RegisterXmppSessions(manager_, loop_, resolver);
    manager_.SetUi(&events_);
}

Messenger::~Messenger() {
    // Services are stopped while the log is still attached; only then is the manager's pointer to
    // it cleared.
    for (int32_t service = kFirstService; service <= kLastService; ++service)
        manager_.Stop(service);
    manager_.SetUi(nullptr);
}

bool Messenger::Await(const std::string& line, int timeout_ms) {
    bool taken = false;
    // Take removes the line, so once it has succeeded the flag keeps a further check from
    // searching again.
    loop_.RunUntil([&] { return taken || (taken = events_.Take(line)); }, timeout_ms);
    return taken;
}

bool Messenger::PumpUntil(const std::function<bool()>& done, int timeout_ms) {
    return loop_.RunUntil(done, timeout_ms);
}

void Messenger::AdvanceTimers(int64_t ms) {
    clock_.Advance(ms);
    loop_.ProcessPending();
}

}  // namespace quillo::integration
