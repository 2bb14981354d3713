#include "core/session_manager/session_manager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/conversation/awaiting_receipts.h"
#include "core/model/fault_record.h"
#include "core/model/notice_record.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "core/session_manager/disconnection_log_line.h"

namespace quillo {
namespace {

// The order in which the timer and the disconnection note visit the services.
constexpr int32_t kVisitOrder[] = {kMsn, kYahoo, kIcq, kAol, kJabber, kGoogleTalk};

// Counts one call that came from a session for as long as it runs.
class SessionCallScope {
  public:
    // A counter rather than a flag, because these calls nest: a session told to say goodbye may
    // call Notify, and the end of the inner call must not make destruction possible while the
    // outer one still runs.
    explicit SessionCallScope(int32_t& depth) : depth_(depth) { ++depth_; }
    ~SessionCallScope() { --depth_; }
    SessionCallScope(const SessionCallScope&) = delete;
    SessionCallScope& operator=(const SessionCallScope&) = delete;

  private:
    int32_t& depth_;
};

// The event under which the manager raises an event again, then marks the service offline; none
// for the events it hands on as they are.
ImEvent ReRaisedAs(ImEvent code) {
    switch (code) {
        case ImEvent::LoginRefusedOffline:
            return ImEvent::LoginRefused;
        case ImEvent::SignedInElsewhere:
            return ImEvent::SignedInElsewhereReported;
        case ImEvent::ServerBusy:
            return ImEvent::ServerBusyReported;
        case ImEvent::TooManyLogins:
            return ImEvent::TooManyLoginsReported;
        case ImEvent::RequestRejected:
            return ImEvent::RequestRejectedReported;
        case ImEvent::ServiceTrouble:
            return ImEvent::ServiceTroubleReported;
        default:
            return ImEvent::None;
    }
}

}  // namespace

SessionManager::SessionManager(SettingsAccess& settings, platform::Timers& timers)
    : settings_(settings),
      timers_(timers),
      typing_(timers, [this](const ContactRecord& contact, int32_t state) {
          // The session is looked up at each callback instead of being remembered, so a typing
          // state that comes due after a stop or during a new sign-on finds no ready session and
          // is dropped.
          SignOnQueue* held = nullptr;
          if (ImSession* session = ReadySessionOf(contact.protocol, held))
              session->SendTyping(contact, state);
      }) {
    settings_.SetInt("Codepage", settings_.GetInt("Codepage"));
}

SessionManager::~SessionManager() {
    // Set before anything is torn down: Notify, SessionReady and DisconnectionNoted return at once
    // from here on, so a goodbye or a session's destructor cannot reach Dispatch or the timer that
    // is reset below.
    shutting_down_ = true;
    ui_ = nullptr;
    timer_.reset();
    // Retired declares its account before its session, and members are destroyed in reverse order,
    // so each session goes while the account it refers to still exists.
    retired_.clear();
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kGoodbyeWaitMs);
    for (Slot& slot : slots_) SayGoodbye(slot, deadline);
    for (Slot& slot : slots_) {
        slot.session.reset();  // before the account it refers to
        slot.account.reset();
    }
}

// Registering a service again replaces its factory for later starts; a session already running is
// not touched. An invalid service number is ignored.
void SessionManager::RegisterFactory(int32_t service, SessionFactory factory) {
    if (!IsValidService(service)) return;
    factories_[static_cast<size_t>(service - kFirstService)] = std::move(factory);
}

SessionManager::Slot* SessionManager::SlotOf(int32_t service) {
    // Slots are indexed by distance from kFirstService. Callers that walk over known service
    // numbers use the result unchecked; those given a number from outside must test for null.
    return IsValidService(service) ? &slots_[static_cast<size_t>(service - kFirstService)]
                                   : nullptr;
}

const SessionManager::Slot* SessionManager::SlotOf(int32_t service) const {
    return IsValidService(service) ? &slots_[static_cast<size_t>(service - kFirstService)]
                                   : nullptr;
}

ImSession* SessionManager::SessionOf(int32_t service) {
    Slot* slot = SlotOf(service);
    return slot != nullptr ? slot->session.get() : nullptr;
}

ImSession* SessionManager::ReadySessionOf(int32_t service, SignOnQueue*& held) {
    // Cleared before any return, so that null in both places means there is no session and nothing
    // to wait for, while a null result with held set means "not yet".
    held = nullptr;
    Slot* slot = SlotOf(service);
    if (slot == nullptr || !slot->session) return nullptr;
    if (slot->session->ReadyToSend()) return slot->session.get();
    held = &slot->waiting;
    return nullptr;
}

size_t SessionManager::Waiting(int32_t service) const {
    const Slot* slot = SlotOf(service);
    return slot != nullptr ? slot->waiting.size() : 0;
}

bool SessionManager::IsRunning(int32_t service) const {
    const Slot* slot = SlotOf(service);
    return slot != nullptr && slot->session != nullptr;
}

const AccountRecord* SessionManager::Account(int32_t service) const {
    const Slot* slot = SlotOf(service);
    return slot != nullptr ? slot->account.get() : nullptr;
}

StrView16 SessionManager::ServiceName(int32_t service) const {
    return quillo::ServiceName(service);
}

const ContactRecord* SessionManager::FindContact(const ContactRecord& contact) const {
    // Only the id takes part in this search, not the record's protocol; FindServiceContact is the
    // one that also narrows by service.
    return contacts_.FindById(contact.id);
}

const ContactRecord* SessionManager::FindServiceContact(int32_t service, StrView8 id) const {
    return contacts_.Find(service, id);
}

// ---- Commands ----

StartResult SessionManager::Start(const AccountRecord& account) {
    ReleaseRetired();
    // A Start from outside always runs on the account it is given (fresh status, password and
    // reconnection budget); only the timer's reconnection carries the kept copy on.
    return StartAccount(account, /*reuse_kept_copy=*/false);
}

StartResult SessionManager::StartAccount(const AccountRecord& account, bool reuse_kept_copy) {
    settings_.SaveAccount(account);
    if (!timer_) {
        timer_ = std::make_unique<platform::IntervalTimer>(timers_, [this] { OnInterval(); });
        timer_->Arm(kIntervalMs);
    }
    AccountRecord working(account);
    if (working.password.IsEmpty() || working.login.IsEmpty()) {
        working.code = ImEvent::AccountIncomplete;
        Dispatch(working);
        return StartResult::kIncomplete;
    }
    const int32_t service = working.protocol;
    Slot* slot = SlotOf(service);
    if (slot == nullptr) return StartResult::kNoSession;
    if (slot->session) Stop(service, /*keep_account=*/true);
    if (!reuse_kept_copy || !slot->account)
        slot->account = std::make_shared<AccountRecord>(working);
    slot->started_at = timers_.clock().TickCount();
    slot->signed_in = false;
    if (!reuse_kept_copy) slot->was_signed_in = false;
    slot->offered_certificate = ConnectionFault();

    const SessionFactory& factory = factories_[static_cast<size_t>(service - kFirstService)];
    if (factory) slot->session = factory(*this, *slot->account, settings_);
    if (!slot->session) {
        slot->account.reset();
        FailWaiting(*slot, kNotSentSignOnEnded);
        return StartResult::kNoSession;
    }
    slot->session->Connect();
    if (ui_ != nullptr) ui_->OnServiceStarting(working);
    return StartResult::kStarted;
}

void SessionManager::Stop(int32_t service, bool keep_account) {
    Slot* slot = SlotOf(service);
    if (slot == nullptr || !slot->session) return;
    SayGoodbye(*slot, std::chrono::steady_clock::now() + std::chrono::milliseconds(kGoodbyeWaitMs));
    std::shared_ptr<AccountRecord> account = slot->account;
    if (!keep_account) slot->account.reset();
    slot->list_cut.Rearm();
    Retire(std::move(slot->session), std::move(account));
    typing_.ForgetService(service);
    Raise(service, ImEvent::ServiceOffline);
    // After the offline handling, so that what comes back stays in view.
    if (!keep_account) FailWaiting(*slot, kNotSentSignOnEnded);
}

void SessionManager::FailWaiting(Slot& slot, int32_t reason) {
    slot.waiting.Fail(reason, [this](MessageRecord& failed) { Dispatch(failed); });
}

void SessionManager::SessionReady(ImSession& session) {
    // A session that has been retired matches no slot in the loop below, so its late call has no
    // effect either.
    if (shutting_down_) return;
    SessionCallScope scope(session_call_depth_);
    for (int32_t service = kFirstService; service <= kLastService; ++service) {
        Slot& slot = *SlotOf(service);
        if (slot.session.get() != &session) continue;
        // Read before Replay empties the queue; otherwise the log could not tell a queue that was
        // sent from one that had been empty all along.
        const bool waited = !slot.waiting.IsEmpty();
        slot.waiting.Replay(session);
        // Every message that waited has gone to the session.
        if (log_ != nullptr && waited && slot.waiting.IsEmpty()) log_->WaitingSent(service);
        // After the sign-on queue: the contact changes typed with them go first.
        if (slot.waiting.IsEmpty() && slot.session.get() == &session) SendQueued(service, session);
    }
}

void SessionManager::StopAll() {
    // Fixed once, before the first goodbye, so the wait does not grow with the number of services:
    // if the first goodbye takes 700 ms, 300 ms remain for the others.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kGoodbyeWaitMs);
    for (Slot& slot : slots_) SayGoodbye(slot, deadline);
    for (int32_t service = kFirstService; service <= kLastService; ++service) Stop(service);
}

void SessionManager::SayGoodbye(Slot& slot, std::chrono::steady_clock::time_point deadline) {
    // Only a signed-in connection that is still up has anyone to say goodbye to.
    if (!slot.session || !slot.signed_in ||
        slot.session->GetDisconnectionStatus() != kNotDisconnected)
        return;
    // Cleared before the call, so the goodbye is said once: StopAll says it for all slots first,
    // and the Stop that follows for each service then returns early from here.
    slot.signed_in = false;
    SessionCallScope scope(session_call_depth_);
    slot.session->SayGoodbye(deadline);
}

const ConnectionFault* SessionManager::OfferedCertificate(int32_t service) const {
    const Slot* slot = SlotOf(service);
    if (slot == nullptr || !slot->offered_certificate.Trustable()) return nullptr;
    // Points into the slot, so the next start of the service overwrites what the caller sees.
    return &slot->offered_certificate;
}

namespace {

uint64_t OutboxKey(int32_t service, uint32_t local_id) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(service)) << 32) | local_id;
}

}  // namespace

void SessionManager::SendQueued(int32_t service, ImSession& session) {
    if (outbox_ == nullptr) return;
    const std::string own = OwnLogin(service).ToStd();
    for (QueuedMessage& queued : outbox_->Waiting(service, StrView8(own))) {
        // A command carried before may have ended the connection: the rest waits for the next.
        if (!session.ReadyToSend()) return;
        queued.message.outbox_id = queued.id;
        // One of an earlier run gets a number of this one, by which its receipt will name it.
        if (queued.message.local_id == 0) queued.message.local_id = NewMessageNumber();
        if (queued.expired) {
            outbox_->MarkFailed(queued.id);
            MessageRecord failed = SignOnQueue::Refused(queued.message, kNotSentExpired);
            Dispatch(failed);
            continue;
        }
        // Written first: after a crash between the two the message counts as sent, never twice.
        if (!outbox_->MarkSent(queued.id, queued.message.local_id)) return;
        const uint64_t key = OutboxKey(service, queued.message.local_id);
        sent_from_outbox_.insert(key);
        const SendResult result = session.SendMessage(queued.message);
        if (result != SendResult::kSent) sent_from_outbox_.erase(key);
        if (result == SendResult::kNotNow) {
            // Nothing left: it waits in its place for the next sign-on, and so do the rest.
            if (outbox_->MarkQueued(queued.id)) return;
            outbox_->MarkFailed(queued.id);
            MessageRecord failed = SignOnQueue::Refused(queued.message, kNotSentSendFailed);
            Dispatch(failed);
            return;
        }
        if (result == SendResult::kRefused) {
            outbox_->MarkFailed(queued.id);
            MessageRecord failed = SignOnQueue::Refused(queued.message, kNotSentRefused);
            Dispatch(failed);
            continue;
        }
        queued.message.code = ImEvent::QueuedMessageSent;
        Dispatch(queued.message);
    }
}

void SessionManager::DeliveryReported(const MessageRecord& report) {
    const bool delivered = report.code == ImEvent::MessageDelivered;
    // A message that went from the outbox has its row there; any other one the log kept.
    if (outbox_ != nullptr &&
        sent_from_outbox_.erase(OutboxKey(report.protocol, report.local_id)) &&
        outbox_->Reported(report.protocol, report.local_id, delivered,
                          AwaitingReceipts::FailureReasonOf(report)))
        return;
    if (log_ != nullptr) log_->DeliveryReported(report);
}

bool SessionManager::QueueInOutbox(const MessageRecord& message) {
    if (outbox_ == nullptr) return false;
    if (!outbox_->Queue(message, OwnLogin(message.protocol))) return false;
    MessageRecord queued(message);
    queued.code = ImEvent::MessageQueued;
    queued.outbox_id = outbox_->LastQueuedId();
    Dispatch(queued);
    return true;
}

void SessionManager::Retire(std::unique_ptr<ImSession> session,
                            std::shared_ptr<AccountRecord> account) {
    if (session_call_depth_ > 0) {
        // A session may be on the stack below us: its destruction waits for the next tick.
        retired_.push_back(Retired{std::move(account), std::move(session)});
        return;
    }
    // Reset by hand because the order in which the two parameters would be destroyed is not
    // something to rely on.
    session.reset();  // while its account is still held here
}

void SessionManager::ReleaseRetired() {
    // Many commands call this first. One issued by a user interface handler during a session's
    // event arrives with the depth above zero and so destroys nothing beneath itself.
    if (session_call_depth_ > 0 || retired_.empty()) return;
    // Moved to a local list first: a session's destructor may lead back into the manager, which
    // could then change retired_ during the loop.
    std::vector<Retired> doomed = std::move(retired_);
    retired_.clear();
    for (Retired& r : doomed) r.session.reset();
}

uint32_t SessionManager::SendMessage(const MessageRecord& message) {
    ReleaseRetired();
    if (message.text.IsEmpty() || message.contact.id.IsEmpty()) {
        MessageRecord report(message);
        report.code =
            message.text.IsEmpty() ? ImEvent::EmptyMessageText : ImEvent::EmptyMessageRecipient;
        Dispatch(report);
        return 0;
    }
    MessageRecord numbered(message);
    if (numbered.local_id == 0) numbered.local_id = NewMessageNumber();
    typing_.MessageSent(message.contact);
    SignOnQueue* held = nullptr;
    MessageLog::Fate fate = MessageLog::Fate::kFailed;
    // A service that is not running says nothing of a message it did not take: the user
    // interface shows it offline.
    int32_t reason = 0;
    if (ImSession* session = ReadySessionOf(message.protocol, held)) {
        switch (session->SendMessage(numbered)) {
            case SendResult::kSent:
                fate = MessageLog::Fate::kSent;
                break;
            case SendResult::kNotNow:
                // The connection failed under it: it waits for the next sign-on like one typed
                // while the service was away.
                if (QueueInOutbox(numbered)) return numbered.local_id;
                reason = outbox_ != nullptr ? kNotSentOutboxFull : kNotSentSendFailed;
                break;
            case SendResult::kRefused:
                reason = kNotSentRefused;
                break;
        }
    } else if (held != nullptr && outbox_ != nullptr) {
        // The outbox keeps its own row of the message: the log is not told a second time.
        if (QueueInOutbox(numbered)) return numbered.local_id;
        reason = kNotSentOutboxFull;
    } else if (held != nullptr) {
        if (held->HoldMessage(numbered))
            fate = MessageLog::Fate::kQueued;
        else
            reason = kNotSentQueueFull;
    }
    if (log_ != nullptr) log_->Outgoing(numbered, OwnLogin(message.protocol), fate);
    if (reason != 0) {
        // By its number, which the user interface was given for its line.
        MessageRecord failed = SignOnQueue::Refused(numbered, reason);
        Dispatch(failed);
    }
    return numbered.local_id;
}

void SessionManager::UserTyping(const ContactRecord& contact) {
    ReleaseRetired();
    SignOnQueue* held = nullptr;
    if (ReadySessionOf(contact.protocol, held) != nullptr) typing_.KeyTyped(contact);
}

// The view is valid only as long as the slot keeps this account; copy it when events may be raised
// in between.
StrView8 SessionManager::OwnLogin(int32_t service) const {
    const AccountRecord* account = Account(service);
    return account != nullptr ? StrView8(account->login) : StrView8();
}

void SessionManager::SetStatus(int32_t service, int32_t status, StrView8 text) {
    ReleaseRetired();
    Slot* slot = SlotOf(service);
    if (slot == nullptr || !slot->session || !slot->account) return;
    // Held here: the session call below may end up stopping the service.
    const std::shared_ptr<AccountRecord> account = slot->account;
    const bool with_text = service != kIcq;
    if (with_text) account->status_text = text;
    SignOnQueue* held = nullptr;
    if (ImSession* session = ReadySessionOf(service, held)) {
        if (with_text)
            session->SetStatusWithText(status, text);
        else
            session->SetStatus(status);
    } else if (held != nullptr) {
        held->HoldStatus(status, text, with_text);
    }
    // Stored whether the status was sent or is waiting. It follows the session call, so a session
    // that reads the shared account during that call still finds the previous status there.
    account->status = status;
    settings_.SaveAccount(*account);
}

void SessionManager::AnswerAuthorisation(const ContactRecord& contact) {
    ReleaseRetired();
    // Uses SessionOf, so the answer is handed over even while the session is still signing on; it
    // is never queued.
    if (ImSession* session = SessionOf(contact.protocol)) session->AnswerAuthorisation(contact);
}

void SessionManager::ReportEmptyField(const ContactRecord& contact, ImEvent code) {
    ContactRecord report(contact);
    report.code = code;
    Dispatch(report);
}

// change and operation must name the same action: the first is what the queue holds for later, the
// second is what a ready session is asked to do now. Without a session the change is dropped with
// no event.
void SessionManager::ContactChange(const ContactRecord& contact, SignOnQueue::Change change,
                                   void (ImSession::*operation)(const ContactRecord&)) {
    SignOnQueue* held = nullptr;
    if (ImSession* session = ReadySessionOf(contact.protocol, held)) {
        (session->*operation)(contact);
    } else if (held != nullptr && !held->HoldChange(change, contact)) {
        MessageRecord failed = SignOnQueue::Refused(contact, kNotSentQueueFull);
        Dispatch(failed);
    }
}

void SessionManager::AddContact(const ContactRecord& contact) {
    ReleaseRetired();
    if (contact.id.IsEmpty()) return ReportEmptyField(contact, ImEvent::AddContactNoId);
    ContactChange(contact, SignOnQueue::Change::kAdd, &ImSession::AddContact);
}

void SessionManager::RemoveContact(const ContactRecord& contact) {
    ReleaseRetired();
    if (contact.id.IsEmpty()) return ReportEmptyField(contact, ImEvent::RemoveContactNoId);
    ContactChange(contact, SignOnQueue::Change::kRemove, &ImSession::RemoveContact);
}

void SessionManager::RenameContact(const ContactRecord& contact) {
    ReleaseRetired();
    if (contact.id.IsEmpty()) return ReportEmptyField(contact, ImEvent::RenameContactNoId);
    if (contact.name.IsEmpty()) return ReportEmptyField(contact, ImEvent::RenameContactNoName);
    ContactChange(contact, SignOnQueue::Change::kRename, &ImSession::RenameContact);
}

void SessionManager::BlockContact(const ContactRecord& contact) {
    ReleaseRetired();
    // Unlike adding, removing and renaming, an empty id here is dropped without an event.
    if (contact.id.IsEmpty()) return;
    ContactChange(contact, SignOnQueue::Change::kBlock, &ImSession::BlockContact);
}

void SessionManager::UnblockContact(const ContactRecord& contact) {
    ReleaseRetired();
    if (contact.id.IsEmpty()) return;
    ContactChange(contact, SignOnQueue::Change::kUnblock, &ImSession::UnblockContact);
}

// ---- Timer ----

void SessionManager::OnInterval() {
    // A tick starts from the timer, not from a session, so this is where sessions parked by Retire
    // are normally destroyed.
    ReleaseRetired();
    for (int32_t service : kVisitOrder) VisitForTick(service);
    RunKeepAliveClock();
}

void SessionManager::VisitForTick(int32_t service) {
    Slot* slot = SlotOf(service);
    if (!slot->session) return;
    const int32_t status = slot->session->GetDisconnectionStatus();
    const ConnectionFault& fault = slot->session->LastFault();
    if ((status == kDisconnectReconnect || status == kDisconnectFailed) && fault.Any() &&
        !fault.SendLost())
        return ActOnFault(service);
    switch (status) {
        case kDisconnectReconnect:
            Reconnect(service);
            break;
        case kDisconnectLoginRefused:
            // An AOL session that is about to log in again is left alone this tick.
            if (service == kAol && slot->session->RelogPending()) break;
            Stop(service, /*keep_account=*/false);
            Raise(service, ImEvent::LoginRefused);
            break;
        case kDisconnectFailed:
            Stop(service, /*keep_account=*/false);
            Raise(service, ImEvent::ServiceFailed);
            break;
        case kDisconnectEnded:
            Stop(service, /*keep_account=*/false);
            break;
        case kNotDisconnected:
            if (service == kAol && slot->session->RelogPending()) slot->session->KeepAlive();
            CheckSignInDeadline(*slot);
            break;
        default:
            break;
    }
}

void SessionManager::Reconnect(int32_t service) {
    Slot* slot = SlotOf(service);
    if (slot == nullptr || !slot->session) return;
    // Held here: a failed restart clears the slot.
    const std::shared_ptr<AccountRecord> account = slot->account;
    if (account && account->attempts_left > 0) {
        Stop(service, /*keep_account=*/true);
        --account->attempts_left;
        StartAccount(*account, /*reuse_kept_copy=*/true);
    } else {
        Stop(service, /*keep_account=*/false);
        Raise(service, ImEvent::ReconnectsExhausted);
    }
}

void SessionManager::ActOnFault(int32_t service) {
    Slot* slot = SlotOf(service);
    // A copy: the session that holds it is about to go.
    FaultRecord record(service, slot->session->LastFault());
    const ConnectionFault& fault = record.fault;
    record.retried =
        fault.Retried() || (fault.kind == FaultKind::kCouldNotConnect && slot->was_signed_in);
    if (record.retried) {
        if (fault.kind == FaultKind::kCouldNotConnect)
            record.code = ImEvent::CouldNotConnect;
        else
            record.code =
                fault.kind == FaultKind::kTlsDropped ? ImEvent::TlsDropped : ImEvent::StepTimedOut;
        Dispatch(record);
        Reconnect(service);
        return;
    }
    // A server that was never reached, or whose certificate fails, would fail the same way again.
    Stop(service, /*keep_account=*/false);
    if (fault.kind == FaultKind::kCertificate) {
        slot->offered_certificate = fault;
        record.code = ImEvent::CertificateRejected;
    } else {
        record.code = ImEvent::CouldNotConnect;
    }
    Dispatch(record);
}

void SessionManager::CheckSignInDeadline(Slot& slot) {
    if (slot.signed_in || !slot.session || !slot.account) return;
    const int64_t setting = settings_.GetInt("Signin_deadline");
    // The setting is in seconds: 90 gives 90000 ms. Zero, a negative number or anything above
    // 86400, one day, falls back to the default of 60000 ms.
    const int64_t deadline_ms =
        setting > 0 && setting <= 86400 ? setting * 1000 : kDefaultSignInDeadlineMs;
    if (timers_.clock().TickCount() - slot.started_at < deadline_ms) return;
    ConnectionFault fault;
    fault.kind = FaultKind::kSignInTimedOut;
    fault.host = slot.account->host;
    fault.port = slot.account->port;
    // Noted before the status is set, so whoever sees the status change also finds the reason, and
    // the next tick takes the path through ActOnFault.
    slot.session->NoteFault(fault);
    // Counts as a lost connection: the next tick reconnects within the budget.
    slot.session->SetDisconnectionStatus(kDisconnectReconnect);
}

void SessionManager::RunKeepAliveClock() {
    keep_alive_clock_ += kKeepAliveStep;
    // Each tick adds 2, so the 30th reaches 60; at the normal interval of 2000 ms a cycle lasts
    // one minute.
    if (keep_alive_clock_ < kKeepAliveCycleAt) return;
    keep_alive_clock_ = 0;
    // DisconnectionNoted may have shortened the interval to kIntervalAfterEndMs; arming again
    // brings back the normal pace.
    timer_->Disarm();
    timer_->Arm(kIntervalMs);
    ++cycle_count_;
    // ICQ, AOL and the XMPP services every second cycle (2 minutes), MSN and Yahoo every sixth
    // (6 minutes). XMPP servers drop idle clients, and with stream management the keep-alive
    // is how a dead connection is noticed.
    for (int32_t service : {kIcq, kAol, kMsn, kYahoo, kJabber, kGoogleTalk}) {
        const int32_t every = (service == kMsn || service == kYahoo) ? 6 : 2;
        // In cycles 2 and 4 only ICQ, AOL and the two XMPP services are due; cycle 6 is the first
        // that includes MSN and Yahoo.
        if (cycle_count_ % every != 0) continue;
        Slot* slot = SlotOf(service);
        if (slot->session && slot->account) slot->session->KeepAlive();
    }
}

void SessionManager::DisconnectionNoted() {
    // Before the first Start there is no timer to adjust.
    if (shutting_down_ || !timer_) return;
    // The call comes from inside a session, so nothing is stopped here. Only the timer is set, and
    // the tick it brings does the work from outside the session.
    SessionCallScope scope(session_call_depth_);
    int64_t interval = -1;  // none: no session has ended, the timer is left as it is
    // Later services overwrite the interval of earlier ones: if MSN has ended (200 ms) and Jabber
    // wants to reconnect (2000 ms), the timer is armed with 2000 ms.
    for (int32_t service : kVisitOrder) {
        const Slot* slot = SlotOf(service);
        if (!slot->session || !slot->account) continue;
        const int32_t status = slot->session->GetDisconnectionStatus();
        switch (status) {
            case kDisconnectReconnect:
                WriteLog(service, status);
                interval = kIntervalMs;
                break;
            case kDisconnectEnded:
            case kDisconnectLoginRefused:
                WriteLog(service, status);
                interval = kIntervalAfterEndMs;
                break;
            case kDisconnectFailed:
                interval = kIntervalAfterEndMs;
                break;
            default:
                break;
        }
    }
    // The last service visited with a status decides the interval.
    if (interval < 0) return;
    timer_->Disarm();
    timer_->Arm(interval);
}

// ---- Events ----

void SessionManager::Notify(Record& record) {
    if (shutting_down_) return;
    // Handlers run inside this scope, so a Stop issued in answer to the event parks the calling
    // session instead of destroying it under its own call.
    SessionCallScope scope(session_call_depth_);
    Dispatch(record);
}

void SessionManager::ExpectContacts(int32_t service, int32_t count) {
    // The count comes from the server: room is never made beyond what the list may keep.
    contacts_.Reserve(std::min(count, kMaxContactsPerService - contacts_.CountOf(service)));
}

bool SessionManager::BeyondListBound(const Record& record) {
    const ContactRecord* contact = record.As<ContactRecord>();
    if (record.code != ImEvent::ContactAdded || contact == nullptr || contact->id.IsEmpty())
        return false;
    if (contacts_.CountOf(contact->protocol) < kMaxContactsPerService ||
        contacts_.Find(contact->protocol, contact->id) != nullptr)
        return false;
    if (Slot* slot = SlotOf(contact->protocol))
        slot->list_cut.Report(*this, contact->protocol, ListCutReport::Cut::kContacts);
    return true;
}

void SessionManager::Dispatch(Record& record) {
    if (BeyondListBound(record)) return;
    // The contact list follows every event, shown or not: the sessions read it.
    contacts_.Apply(record);
    if (record.code == ImEvent::SignedIn) {
        if (Slot* slot = SlotOf(record.protocol); slot && slot->session) {
            slot->signed_in = true;
            slot->was_signed_in = true;
        }
    }
    if (ui_ == nullptr) return;
    const ImEvent code = record.code;
    switch (code) {
        case ImEvent::AuthorisationGrant:
        case ImEvent::AuthorisationDeny:
            return;  // answers travel through AnswerAuthorisation
        case ImEvent::Message:
            if (MessageRecord* message = record.As<MessageRecord>()) {
                // The one stamp of a received message: the sent time its session read from the
                // wire, else the loop's clock now. The chat shows it as it is.
                if (message->time.year == 0) message->SetNow(timers_.clock());
                if (log_ != nullptr) log_->Incoming(*message, OwnLogin(message->protocol));
            }
            break;
        case ImEvent::MessageNotSent:
            if (const MessageRecord* message = record.As<MessageRecord>(); message && log_)
                log_->WaitingFailed(*message);
            break;
        case ImEvent::MessageDelivered:
        case ImEvent::MessageNotDelivered:
        case ImEvent::MessageUnconfirmed:
            if (const MessageRecord* message = record.As<MessageRecord>())
                DeliveryReported(*message);
            break;
        case ImEvent::OwnMessageElsewhere:
            if (MessageRecord* message = record.As<MessageRecord>()) {
                if (message->time.year == 0) message->SetNow(timers_.clock());
                if (log_ != nullptr) log_->SentElsewhere(*message, OwnLogin(message->protocol));
            }
            break;
        case ImEvent::MissedMessages:
            if (ContactRecord* contact = record.As<ContactRecord>()) {
                const ContactRecord* known = contacts_.FindById(contact->id);
                // A listed contact without a display name is named by its id, as the list shows it.
                if (known != nullptr && !known->name.IsEmpty())
                    contact->name = known->name;
                else
                    contact->name = contact->id;
            }
            break;
        default:
            break;
    }
    UiEvent(record);
    if (code == ImEvent::ReconnectsExhausted) {
        UiOffline(record.protocol);
        if (ui_ != nullptr) ui_->OnListRefresh();
        RaiseChained(record, ImEvent::ConnectionLost);
    } else if (code == ImEvent::ServiceOffline) {
        UiOffline(record.protocol);
    } else if (const ImEvent follow_up = ReRaisedAs(code); follow_up != ImEvent::None) {
        RaiseChained(record, follow_up);
        UiOffline(record.protocol);
    }
}

void SessionManager::UiEvent(const Record& record) {
    // Tested at each call, since a handler may have unset the sink between two steps of the same
    // Dispatch.
    if (ui_ != nullptr) ui_->OnEvent(record);
}

void SessionManager::UiOffline(int32_t service) {
    if (ui_ != nullptr) ui_->OnServiceOffline(service);
}

void SessionManager::Raise(int32_t service, ImEvent code) {
    ContactRecord service_contact(service);
    service_contact.code = code;
    Dispatch(service_contact);
}

void SessionManager::RaiseChained(const Record& cause, ImEvent code) {
    // The follow-up names the service of its cause and carries the cause's contact, so that the
    // box it opens can name both.
    MessageRecord chained(cause.protocol);
    if (const ContactRecord* contact = cause.As<ContactRecord>())
        chained.contact = *contact;
    else if (const MessageRecord* message = cause.As<MessageRecord>())
        chained.contact = message->contact;
    chained.contact.protocol = cause.protocol;
    chained.contact.code = ImEvent::None;
    chained.code = code;
    Dispatch(chained);
}

void SessionManager::WriteLog(int32_t service, int32_t status) {
    ContactRecord service_contact(service);
    NoticeRecord notice(&service_contact);
    const Slot* slot = SlotOf(service);
    const ConnectionFault* cause =
        slot != nullptr && slot->session ? &slot->session->LastFault() : nullptr;
    if (!FormatDisconnectionLogLine(service, status, cause, notice.text)) return;
    notice.code = ImEvent::LogLine;
    Dispatch(notice);
}

uint32_t SessionManager::NewMessageNumber() {
    last_message_id_ = last_message_id_ == UINT32_MAX ? 1 : last_message_id_ + 1;
    return last_message_id_;
}

bool SessionManager::CancelQueued(int64_t outbox_id) {
    return outbox_ != nullptr && outbox_id != 0 && outbox_->Cancel(outbox_id);
}

bool SessionManager::SendAgain(int32_t service, int64_t outbox_id) {
    ReleaseRetired();
    if (outbox_ == nullptr || outbox_id == 0 || !outbox_->Requeue(outbox_id)) return false;
    SignOnQueue* held = nullptr;
    Slot* slot = SlotOf(service);
    // Behind the sign-on queue, as after a sign-on: it goes out when that queue has.
    if (ImSession* session = ReadySessionOf(service, held);
        session != nullptr && slot->waiting.IsEmpty()) {
        SessionCallScope scope(session_call_depth_);
        SendQueued(service, *session);
    }
    return true;
}

}  // namespace quillo
