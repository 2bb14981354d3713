// The one interface through which the session manager drives every service's session.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/model/account_record.h"
#include "core/model/connection_fault.h"
#include "core/model/contact_array.h"
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/session/disconnection_status.h"
#include "core/session/send_result.h"
#include "core/session/session_host.h"
#include "core/text/str.h"

namespace quillo {

class ImSession {
  public:
    // The account is the manager's copy; a session writes only the fields its protocol owns
    // (MSN referrals: host, port, sb_cookie).
    ImSession(SessionHost& host, AccountRecord& account) : host_(host), account_(account) {}
    // Destruction tears the session down: it closes its connections and frees its parsers.
    virtual ~ImSession() = default;
    ImSession(const ImSession&) = delete;
    ImSession& operator=(const ImSession&) = delete;

    virtual void Connect() = 0;
    virtual void SetStatusWithText(int32_t status, StrView8 text) = 0;
    virtual void SetStatus(int32_t status) = 0;
    // kNotNow when the connection failed under the message and nothing of it was kept; the
    // manager then keeps it for the next sign-on.
    virtual SendResult SendMessage(const MessageRecord& message) = 0;
    // The user's typing in the chat with the contact (ChatState); services without the signal
    // ignore it.
    virtual void SendTyping(const ContactRecord& contact, int32_t state) {
        (void)contact;
        (void)state;
    }
    virtual void GetContactList(ContactArray& contacts, ContactRecord& self) {
        (void)contacts;
        (void)self;
    }
    // contact.code is ImEvent::AuthorisationGrant or ImEvent::AuthorisationDeny.
    virtual void AnswerAuthorisation(const ContactRecord& contact) { (void)contact; }
    virtual void RequestAuthorisation(const ContactRecord& contact) { (void)contact; }
    virtual void AddContact(const ContactRecord& contact) { (void)contact; }
    virtual void RemoveContact(const ContactRecord& contact) { (void)contact; }
    virtual void RenameContact(const ContactRecord& contact) { (void)contact; }
    virtual void AddGroup(const ContactRecord& group) { (void)group; }
    virtual void BlockContact(const ContactRecord& contact) { (void)contact; }
    virtual void UnblockContact(const ContactRecord& contact) { (void)contact; }
    virtual void KeepAlive() {}
    // OSCAR: a new login is due.
    virtual bool RelogPending() const { return false; }
    // Sends the service's goodbye on a signed-in connection and waits until it has left, at most
    // until the deadline; the session is destroyed afterwards.
    virtual void SayGoodbye(std::chrono::steady_clock::time_point deadline) { (void)deadline; }

    int32_t GetDisconnectionStatus() const { return disconnection_status_; }

    // Signed on far enough to carry out the user's commands, and not disconnected. Until then the
    // session manager keeps them in its sign-on queue.
    bool ReadyToSend() const { return ready_to_send_ && disconnection_status_ == kNotDisconnected; }

    // The first non-zero status wins; the first one also tells the manager.
    void SetDisconnectionStatus(int32_t status) {
        if (disconnection_status_ != kNotDisconnected || status == kNotDisconnected) return;
        disconnection_status_ = status;
        host_.DisconnectionNoted();
    }

    // What ended the connection, as its connection reported it. Only the fault that comes before
    // the disconnection status is kept: later ones belong to a session already ending.
    void NoteFault(const ConnectionFault& fault) {
        if (disconnection_status_ == kNotDisconnected) fault_ = fault;
    }
    const ConnectionFault& LastFault() const { return fault_; }

    // The server announced a list of this many contacts (SessionHost::ExpectContacts); a count
    // that is not positive says nothing. A 64-bit count from a text is capped, not wrapped.
    void ExpectContacts(int64_t count) {
        if (count > 0)
            host_.ExpectContacts(service(),
                                 static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)));
    }

  protected:
    // The session has reached the point where it can send; the manager hands it what waited.
    void ReportReadyToSend() {
        if (ready_to_send_) return;
        ready_to_send_ = true;
        host_.SessionReady(*this);
    }
    // A session that signs on again from the start (a relogin) is not ready until it reports so.
    void ClearReadyToSend() { ready_to_send_ = false; }

    SessionHost& host() { return host_; }
    const SessionHost& host() const { return host_; }
    AccountRecord& account() { return account_; }
    const AccountRecord& account() const { return account_; }
    int32_t service() const { return account_.protocol; }

  private:
    SessionHost& host_;
    AccountRecord& account_;
    int32_t disconnection_status_ = kNotDisconnected;
    ConnectionFault fault_;
    bool ready_to_send_ = false;
};

}  // namespace quillo
