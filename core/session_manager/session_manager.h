// The six service slots of the messenger: one running protocol session per service at most.
// The manager turns the user interface's commands into calls on the sessions, hands the sessions'
// events to the user interface, keeps the application's contact list current, and runs one
// interval timer that removes ended sessions, reconnects lost ones within the account's budget
// and sends keep-alives. Everything runs on the loop thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/conversation/typing_sender.h"
#include "core/model/account_record.h"
#include "core/model/connection_fault.h"
#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/model/protocol_id.h"
#include "core/model/record.h"
#include "core/session/im_session.h"
#include "core/session/list_bounds.h"
#include "core/session/session_host.h"
#include "core/session/settings_access.h"
#include "core/session/sign_on_queue.h"
#include "core/session_manager/app_contact_list.h"
#include "core/session_manager/message_log.h"
#include "core/session_manager/outbox.h"
#include "core/session_manager/ui_event_sink.h"
#include "core/text/str.h"
#include "platform/timers.h"

namespace quillo {

// Builds the session of one service. The settings are those of the manager (OSCAR and Yahoo read
// them); a null result means the session could not be made.
using SessionFactory =
    std::function<std::unique_ptr<ImSession>(SessionHost&, AccountRecord&, SettingsAccess&)>;

enum class StartResult {
    kStarted,     // a session was created and is connecting
    kIncomplete,  // login or password empty: event AccountIncomplete was raised, nothing else
                  // happened
    kNoSession,   // no factory for the service, or the factory made none
};

class SessionManager final : public SessionHost {
  public:
    static constexpr int64_t kIntervalMs = 2000;
    static constexpr int64_t kIntervalAfterEndMs = 200;
    // The keep-alive clock advances by 2 a tick; at 60 a keep-alive cycle runs.
    static constexpr int32_t kKeepAliveStep = 2;
    static constexpr int32_t kKeepAliveCycleAt = 60;
    // The whole sign-in, from Start to the signed-in event ("Signin_deadline", seconds).
    static constexpr int64_t kDefaultSignInDeadlineMs = 60000;
    // The longest sign-off waits for the services' goodbyes to leave, all services together.
    static constexpr int64_t kGoodbyeWaitMs = 1000;

    // Reads the "Codepage" setting and writes it back unchanged, so the key is always present.
    SessionManager(SettingsAccess& settings, platform::Timers& timers);
    // Destroys every session; events they raise meanwhile reach nobody.
    ~SessionManager() override;
    SessionManager(const SessionManager&) = delete;
    SessionManager& operator=(const SessionManager&) = delete;

    void RegisterFactory(int32_t service, SessionFactory factory);
    // Events are dropped while no sink is set; null unsets it.
    void SetUi(UiEventSink* sink) { ui_ = sink; }
    // Every message in and out is reported there; null (the default) reports none.
    void SetMessageLog(MessageLog* log) { log_ = log; }
    // With an outbox, messages for a service that is signing on (or reconnecting), and those
    // whose connection failed under them, wait there instead of in the sign-on queue, and go out
    // after every later sign-on, also one after a restart of the program; the service's later
    // word on them (event MessageDelivered, MessageNotDelivered, 242) marks their rows. Null (the
    // default) keeps them in the sign-on queue, and a failed send is reported not sent.
    void SetOutbox(Outbox* outbox) { outbox_ = outbox; }

    // Commands of the user interface. Each one for a service without a session does nothing.
    // Messages, status and contact-list changes for a session that is not yet ready to send wait
    // in the service's sign-on queue; those that do not fit, and those still waiting when the
    // service stops, come back as event MessageNotSent (messages) or 101 (changes).
    StartResult Start(const AccountRecord& account);
    void Stop(int32_t service, bool keep_account = false);
    // Stops every service; their goodbyes share one wait of at most kGoodbyeWaitMs.
    void StopAll();
    // Returns the message's number (its local_id, given here when the record has none), by which
    // receipts and delivery errors (event MessageDelivered, MessageNotDelivered) name it; 0 when
    // the message was refused for an empty field.
    uint32_t SendMessage(const MessageRecord& message);
    // A key typed in the chat with the contact: the service hears "composing" at most every 5 s,
    // and "paused" 5 s after the last key (TypingSender). Typing is never queued: before the
    // service is ready to send, it is dropped.
    void UserTyping(const ContactRecord& contact);
    // ICQ gets the status alone; every other service also gets the text, which the account keeps.
    // Either way the account's status is saved to the settings.
    void SetStatus(int32_t service, int32_t status, StrView8 text);
    // contact.code is ImEvent::AuthorisationGrant or ImEvent::AuthorisationDeny.
    void AnswerAuthorisation(const ContactRecord& contact);
    void AddContact(const ContactRecord& contact);
    void RemoveContact(const ContactRecord& contact);
    void RenameContact(const ContactRecord& contact);
    // MSN's block and allow lists; the other sessions ignore them.
    void BlockContact(const ContactRecord& contact);
    void UnblockContact(const ContactRecord& contact);

    // The service's name, "UNKNOWN" for an invalid number.
    StrView16 ServiceName(int32_t service) const;

    bool IsRunning(int32_t service) const;
    // The running (or kept) account copy of the service; null when the slot is empty.
    const AccountRecord* Account(int32_t service) const;
    // The certificate the service's last connection refused and the user may trust (an unknown
    // issuer or a self-signed one); null when there is none.
    const ConnectionFault* OfferedCertificate(int32_t service) const;
    // The reported contact of that service with that id; null when none.
    const ContactRecord* FindServiceContact(int32_t service, StrView8 id) const;
    int32_t CycleCount() const { return cycle_count_; }
    // Null until the first Start.
    const platform::IntervalTimer* Timer() const { return timer_.get(); }
    // Messages and changes waiting for the service's sign-on to finish.
    size_t Waiting(int32_t service) const;

    // SessionHost
    void Notify(Record& record) override;
    void DisconnectionNoted() override;
    void SessionReady(ImSession& session) override;
    const ContactRecord* FindContact(const ContactRecord& contact) const override;
    const ContactArray& AppContacts() const override { return contacts_.Contacts(); }
    // Room for at most as many as the service may still keep (kMaxContactsPerService).
    void ExpectContacts(int32_t service, int32_t count) override;

    // The user's changes to the outbox, by a message's outbox_id. Cancel: a message still
    // waiting is taken out and never sent; false when it is not waiting any more. Send again: a
    // failed message of the service waits again and, when the service can send now, goes out
    // at once (event QueuedMessageSent as any other); false when the outbox holds no failed message
    // by that key, so that a failure is sent again once.
    bool CancelQueued(int64_t outbox_id);
    bool SendAgain(int32_t service, int64_t outbox_id);
    // A message number no other message of this run has. A user interface that numbers its
    // messages before it sends them takes the numbers from here, so that its numbers and those
    // given here (to the outbox's messages of an earlier run) never name two messages at once.
    uint32_t NewMessageNumber();

  private:
    struct Slot {
        // Shared so that a session whose destruction had to wait still sees its account.
        std::shared_ptr<AccountRecord> account;
        std::unique_ptr<ImSession> session;
        int64_t started_at = 0;  // tick count of the session's start
        bool signed_in = false;
        // Signed in at least once since the user's start: a server that cannot be reached
        // then is more likely away for a moment than wrongly configured.
        bool was_signed_in = false;
        ConnectionFault offered_certificate;
        ListCutReport list_cut;  // rearmed on every stop
        // Kept across the restarts of a reconnection; emptied when the service stops for good.
        SignOnQueue waiting;
    };
    // A session stopped while it was inside one of its own calls; destroyed at the next tick.
    struct Retired {
        std::shared_ptr<AccountRecord> account;
        std::unique_ptr<ImSession> session;
    };

    Slot* SlotOf(int32_t service);
    const Slot* SlotOf(int32_t service) const;
    ImSession* SessionOf(int32_t service);
    // The session of the service when it can send now; null otherwise, with held set when the
    // service has a session that is still signing on.
    ImSession* ReadySessionOf(int32_t service, SignOnQueue*& held);
    void ContactChange(const ContactRecord& contact, SignOnQueue::Change change,
                       void (ImSession::*operation)(const ContactRecord&));
    void FailWaiting(Slot& slot, int32_t reason);
    // Hands the outbox's messages of the service to its ready session, oldest first; each is
    // marked sent before it goes, and one that waited too long is marked failed instead.
    void SendQueued(int32_t service, ImSession& session);
    // True when the outbox took the message; raises event MessageQueued then.
    bool QueueInOutbox(const MessageRecord& message);
    // The service's word on a sent message (event MessageDelivered, MessageNotDelivered, 242) to
    // its outbox row or the log.
    void DeliveryReported(const MessageRecord& report);

    StartResult StartAccount(const AccountRecord& account, bool reuse_kept_copy);
    void Retire(std::unique_ptr<ImSession> session, std::shared_ptr<AccountRecord> account);
    void ReleaseRetired();

    void OnInterval();
    void VisitForTick(int32_t service);
    void Reconnect(int32_t service);
    // The session ended on a fault its connection explained: tell the user, then reconnect or
    // stop as the fault asks.
    void ActOnFault(int32_t service);
    void CheckSignInDeadline(Slot& slot);
    void SayGoodbye(Slot& slot, std::chrono::steady_clock::time_point deadline);
    void RunKeepAliveClock();

    // The manager's own events go through here; Notify adds the bookkeeping of session calls.
    void Dispatch(Record& record);
    // A contact added beyond what the service's list keeps: reported once, then dropped.
    bool BeyondListBound(const Record& record);
    void Raise(int32_t service, ImEvent code);
    void RaiseChained(const Record& cause, ImEvent code);
    void WriteLog(int32_t service, int32_t status);
    void ReportEmptyField(const ContactRecord& contact, ImEvent code);

    void UiEvent(const Record& record);
    void UiOffline(int32_t service);
    // The login of the service's account copy; empty when none.
    StrView8 OwnLogin(int32_t service) const;

    SettingsAccess& settings_;
    platform::Timers& timers_;
    UiEventSink* ui_ = nullptr;
    MessageLog* log_ = nullptr;
    Outbox* outbox_ = nullptr;
    // The messages of this run that went from the outbox, by (service, number): only their
    // delivery reports are the outbox's; every other one is the log's, without a database
    // update on the way.
    std::unordered_set<uint64_t> sent_from_outbox_;
    std::array<SessionFactory, kServiceCount> factories_;
    std::array<Slot, kServiceCount> slots_;
    std::vector<Retired> retired_;
    AppContactList contacts_;
    std::unique_ptr<platform::IntervalTimer> timer_;
    TypingSender typing_;
    uint32_t last_message_id_ = 0;
    int32_t keep_alive_clock_ = 0;
    int32_t cycle_count_ = 0;
    // How deep the loop thread is inside calls that came from sessions (Notify,
    // DisconnectionNoted): no session may be destroyed while it is above zero.
    int32_t session_call_depth_ = 0;
    bool shutting_down_ = false;
};

}  // namespace quillo
