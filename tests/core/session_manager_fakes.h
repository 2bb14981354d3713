// Stand-ins for the session manager's tests: a scripted session, settings in memory, a user
// interface that writes down what it is told, and a fixture that drives the timer by hand.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/model/fault_record.h"
#include "core/model/notice_record.h"
#include "core/session/event_codes.h"
#include "core/session_manager/session_manager.h"
#include "platform/clock.h"
#include "platform/timers.h"
#include "tests/support/memory_settings.h"

namespace quillo::testing {

// Every call a fake session receives, as "<service>:<operation>[ <argument>]".
using CallLog = std::vector<std::string>;

class FakeSession final : public ImSession {
  public:
    FakeSession(SessionHost& host, AccountRecord& account, CallLog& log,
                std::set<const FakeSession*>& live)
        : ImSession(host, account), log_(log), live_(live) {
        live_.insert(this);
    }
    ~FakeSession() override {
        live_.erase(this);
        Log("destroy");
    }

    void Connect() override {
        Log("connect");
        if (ready_on_connect) ReportReadyToSend();
    }
    // What a real session does once it has signed on far enough to send.
    void BecomeReady() { ReportReadyToSend(); }
    void SetStatusWithText(int32_t status, StrView8 text) override {
        Log("status_text " + std::to_string(status) + " " + text.ToStd());
    }
    void SetStatus(int32_t status) override { Log("status " + std::to_string(status)); }
    SendResult SendMessage(const MessageRecord& m) override {
        if (send_result != SendResult::kSent) {
            Log("send failed " + m.contact.id.ToStd() + " " + m.text.ToStd());
            return send_result;
        }
        Log("send " + m.contact.id.ToStd() + " " + m.text.ToStd());
        sent_numbers.push_back(m.local_id);
        return SendResult::kSent;
    }
    std::vector<uint32_t> sent_numbers;
    // What SendMessage answers; anything but kSent sends nothing.
    SendResult send_result = SendResult::kSent;
    void SendTyping(const ContactRecord& c, int32_t state) override {
        Log("typing " + c.id.ToStd() + " " + std::to_string(state));
    }
    void AnswerAuthorisation(const ContactRecord& c) override {
        Log("answer " + c.id.ToStd() + " " + std::to_string(EventNumber(c.code)));
    }
    void AddContact(const ContactRecord& c) override { Log("add " + c.id.ToStd(), c); }
    void RemoveContact(const ContactRecord& c) override { Log("remove " + c.id.ToStd(), c); }
    void RenameContact(const ContactRecord& c) override {
        Log("rename " + c.id.ToStd() + " " + c.name.ToStd(), c);
    }
    void BlockContact(const ContactRecord& c) override { Log("block " + c.id.ToStd(), c); }
    void UnblockContact(const ContactRecord& c) override { Log("unblock " + c.id.ToStd(), c); }
    void KeepAlive() override { Log("keepalive"); }
    void SayGoodbye(std::chrono::steady_clock::time_point) override { Log("goodbye"); }
    bool RelogPending() const override { return relog_pending; }

    // What a real session does from its connection callbacks.
    void Raise(Record& record) { host().Notify(record); }
    void RaiseContact(ImEvent code, StrView8 id, StrView8 name = "") {
        ContactRecord c(service());
        c.code = code;
        c.id = id;
        c.name = name;
        Raise(c);
    }
    const AccountRecord& Account() const { return account(); }
    AccountRecord& MutableAccount() { return account(); }

    bool relog_pending = false;
    bool ready_on_connect = true;
    ContactRecord last_contact;  // the argument of the last contact operation

  private:
    void Log(const std::string& what) { log_.push_back(std::to_string(service()) + ":" + what); }
    void Log(const std::string& what, const ContactRecord& contact) {
        last_contact = contact;
        Log(what);
    }
    CallLog& log_;
    std::set<const FakeSession*>& live_;
};

// One call made on the user interface.
struct UiCall {
    std::string what;  // "event", "offline", "refresh", "starting"
    ImEvent code = ImEvent::None;
    int32_t service = 0;
    std::string text;  // a contact's or message contact's name, a notice's or message's text

    friend bool operator==(const UiCall&, const UiCall&) = default;
};

inline void PrintTo(const UiCall& c, std::ostream* out) {
    *out << c.what << " code " << EventNumber(c.code) << " service " << c.service << " '" << c.text
         << "'";
}

inline UiCall Event(ImEvent code, int32_t service, std::string text = "") {
    return UiCall{"event", code, service, std::move(text)};
}
inline UiCall Offline(int32_t service) { return UiCall{"offline", ImEvent::None, service, ""}; }
inline UiCall Refresh() { return UiCall{"refresh", ImEvent::None, 0, ""}; }
inline UiCall Starting(int32_t service) { return UiCall{"starting", ImEvent::None, service, ""}; }

class RecordingUi final : public UiEventSink {
  public:
    void OnEvent(const Record& r) override {
        UiCall call{"event", r.code, r.protocol, ""};
        if (const ContactRecord* c = r.As<ContactRecord>()) call.text = c->name.ToStd();
        if (const NoticeRecord* n = r.As<NoticeRecord>()) call.text = n->text.ToStd();
        if (const FaultRecord* f = r.As<FaultRecord>()) call.text = f->text.ToStd();
        if (const MessageRecord* m = r.As<MessageRecord>()) {
            call.text = m->text.IsEmpty() ? m->contact.name.ToStd() : m->text.ToStd();
            message_minutes.push_back(m->time.minute);
            messages.push_back(*m);
        }
        calls.push_back(call);
    }
    void OnServiceOffline(int32_t service) override { calls.push_back(Offline(service)); }
    void OnListRefresh() override { calls.push_back(Refresh()); }
    void OnServiceStarting(const AccountRecord& a) override {
        calls.push_back(Starting(a.protocol));
        started_codes.push_back(a.code);
    }

    // The calls without the log lines (event LogLine), which most tests do not look at.
    std::vector<UiCall> WithoutLog() const {
        std::vector<UiCall> out;
        for (const UiCall& c : calls)
            if (!(c.what == "event" && c.code == ImEvent::LogLine)) out.push_back(c);
        return out;
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> out;
        for (const UiCall& c : calls)
            if (c.what == "event" && c.code == ImEvent::LogLine) out.push_back(c.text);
        return out;
    }
    bool Saw(ImEvent code) const {
        for (const UiCall& c : calls)
            if (c.what == "event" && c.code == code) return true;
        return false;
    }

    std::vector<UiCall> calls;
    std::vector<int32_t> message_minutes;
    // Every message event as it came (numbers and outbox keys included).
    std::vector<MessageRecord> messages;
    std::vector<ImEvent> started_codes;
};

class SessionManagerTest : public ::testing::Test {
  protected:
    SessionManagerTest() {
        for (int32_t service = kFirstService; service <= kLastService; ++service) {
            manager.RegisterFactory(
                service,
                [this, service](SessionHost& host, AccountRecord& account, SettingsAccess&) {
                    auto session = std::make_unique<FakeSession>(host, account, log, live);
                    session->ready_on_connect = sessions_ready_on_connect;
                    sessions[service] = session.get();
                    ++created[service];
                    return session;
                });
        }
        manager.SetUi(&ui);
    }

    static AccountRecord Complete(int32_t service, int32_t attempts = 10) {
        return AccountRecord(service, "host", 1, "login", "secret", 1, attempts);
    }

    // Started and past its sign-in, as a session that logged in.
    void StartSignedIn(int32_t service) {
        manager.Start(Complete(service));
        sessions[service]->RaiseContact(ImEvent::SignedIn, "");
    }

    // The session now in the service's slot (null when it was never made or is gone).
    FakeSession* Session(int32_t service) {
        return live.count(sessions[service]) != 0 && manager.IsRunning(service) ? sessions[service]
                                                                                : nullptr;
    }

    // Real time passing on the system timer: one 100 ms period at a time.
    void RunFor(int64_t ms) {
        for (int64_t t = 0; t < ms; t += platform::Timers::kSystemPeriodMs) {
            clock.Advance(platform::Timers::kSystemPeriodMs);
            timers.Tick();
        }
    }

    // Declared before the manager, which must go first.
    platform::ManualClock clock;
    platform::Timers timers{clock};
    MemorySettings settings;
    RecordingUi ui;
    CallLog log;
    std::array<FakeSession*, kLastService + 1> sessions{};
    std::set<const FakeSession*> live;
    std::array<int, kLastService + 1> created{};
    // Off: new sessions stay signing on until the test calls BecomeReady.
    bool sessions_ready_on_connect = true;
    SessionManager manager{settings, timers};
};

}  // namespace quillo::testing
