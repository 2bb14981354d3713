/*
 * Passes the host's calls on one MSN account to the parts that do the work: the dispatch
 * connection, where Connect starts, the notification connection for status and lists, and the
 * chats for messages. The state kept here is mainly the account, which the connections reach
 * through Account(). Events travel the other way through Post, which stamps protocol and code on a
 * record before the host sees it.
 */
#include "protocols/msn/msn_session.h"

#include "core/session/event_codes.h"
#include "core/session/stream_fault.h"

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/session_log.h"
#include "protocols/msn/msn_chats.h"
#include "protocols/msn/msn_dispatch_connection.h"
#include "protocols/msn/msn_notification_session.h"
#include "protocols/msn/msn_text.h"

namespace quillo::msn {
namespace {

constexpr int32_t kLoginCapacity = 80;

}  // namespace

MsnSession::MsnSession(SessionHost& host, AccountRecord& account,
                       std::unique_ptr<MsnNetwork> network)
    : ImSession(host, account), account_(account), network_(std::move(network)) {
    account_.protocol = kMsn;
    account_.login.SetLength(std::min(account_.login.Length(), kLoginCapacity));
    account_.login.LowerAscii();
    // The notification session keeps a pointer to the dispatch connection, so that one is made
    // first. chats_ stays null until the last step, hence the null tests in ReportDisconnection
    // and SayGoodbye.
    dispatch_ = std::make_unique<MsnDispatchConnection>(*this);
    notification_ = std::make_unique<MsnNotificationSession>(*this, dispatch_.get());
    chats_ = std::make_unique<MsnChats>(*this);
}

// Defined here because the unique_ptr members need complete types to delete, and the header only
// declares the chats and the two connections.
MsnSession::~MsnSession() = default;

void MsnSession::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
    // The session goes next: what it still carries is reported first.
    if (chats_) chats_->OnSignedOut();
    if (notification_) notification_->SayGoodbye(deadline);
}

void MsnSession::Post(Record& record, ImEvent code) {
    record.protocol = kMsn;
    record.code = code;
    host().Notify(record);
}

void MsnSession::ReportMalformedStream(StrView8 cause) {
    StrBuf8<160> text;
    text.Append("MSN server: ");
    text.Append(cause);
    RaiseMalformedStream(host(), kMsn, text);
}

void MsnSession::FailSignIn(ImEvent event) {
    // The event goes out before the disconnection, so the host learns the cause first. The record
    // names no contact, as the event concerns the service itself.
    ContactRecord service_contact(kMsn);
    Post(service_contact, event);
    ReportDisconnection(kDisconnectFailed);
}

void MsnSession::Log(StrView8 text) { PostLogLine(host(), kMsn, text); }

bool MsnSession::TakeWhole(StrView8 value, EditStr8& field, StrView8 what) {
    // A value exactly as long as the capacity still fits. A refused one leaves the field's old
    // content in place.
    if (value.Length() > field.Capacity()) {
        LogRefusedIdentifier(host(), kMsn, what, value.Length());
        return false;
    }
    field.Assign(value);
    return true;
}

void MsnSession::Connect() { dispatch_->Connect(); }

void MsnSession::SetStatusWithText(int32_t status, StrView8 text) {
    // Stored before sending: the command gate drops CHG and UUX until the authentication, and the
    // sign-in later announces what the account holds.
    account_.status = status;
    account_.status_text = text;
    notification_->SendStatus(status);
    notification_->SendPersonalMessage(account_.status_text);
}

void MsnSession::SetStatus(int32_t status) {
    account_.status = status;
    notification_->SendStatus(status);
}

SendResult MsnSession::SendMessage(const MessageRecord& message) {
    return chats_->SendMessage(message);
}

void MsnSession::SendTyping(const ContactRecord& contact, int32_t state) {
    if (state == kChatStateComposing) chats_->SendTyping(contact.id);
}

void MsnSession::SendText(const ContactRecord& contact, StrView8 text) {
    MessageRecord message(contact);
    if (!message.SetText(text)) return;
    SendMessage(message);
}

void MsnSession::OnSwitchboardReferral(const MsnLineReader& line) { chats_->OnReferral(line); }

void MsnSession::OnInvitation(const MsnLineReader& line) { chats_->OnInvitation(line); }

void MsnSession::OnCommandRefused(const MsnLineReader& line) {
    // An error reply starts with its code, then the transaction id: "911 12" refuses request 12
    // with "911" as the reason.
    chats_->OnRequestRefused(ParseCount(line.Token(1)), line.Token(0));
}

void MsnSession::ReportDisconnection(int32_t status) {
    SetDisconnectionStatus(status);
    if (chats_) chats_->OnSignedOut();
}

void MsnSession::OnSignedIn() { chats_->OnSignedIn(); }

void MsnSession::OnRedirected() { chats_->ForgetRequests(); }

void MsnSession::GetContactList(ContactArray& contacts, ContactRecord& self) {
    (void)self;
    // Only the groups are copied; self stays as the caller passed it.
    notification_->Lists().CopyGroups(contacts);
}

void MsnSession::AnswerAuthorisation(const ContactRecord& contact) {
    notification_->Lists().AnswerAuthorisation(contact);
}

void MsnSession::AddContact(const ContactRecord& contact) {
    notification_->Lists().AddContact(contact);
}

void MsnSession::RemoveContact(const ContactRecord& contact) {
    notification_->Lists().RemoveContact(contact);
}

void MsnSession::RenameContact(const ContactRecord& contact) {
    notification_->Lists().RenameContact(contact);
}

void MsnSession::AddGroup(const ContactRecord& group) { notification_->Lists().AddGroup(group); }

void MsnSession::BlockContact(const ContactRecord& contact) {
    notification_->Lists().BlockContact(contact);
}

void MsnSession::UnblockContact(const ContactRecord& contact) {
    notification_->Lists().UnblockContact(contact);
}

void MsnSession::KeepAlive() {
    notification_->KeepAlive();
    chats_->OnKeepAlive();
}

}  // namespace quillo::msn
