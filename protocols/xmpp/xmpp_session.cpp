#include "protocols/xmpp/xmpp_session.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "core/session/stream_fault.h"
#include "core/text/str_format.h"
#include "protocols/xmpp/xmpp_login.h"
#include "protocols/xmpp/xmpp_login_notices.h"
#include "protocols/xmpp/xmpp_message_id.h"
#include "protocols/xmpp/xmpp_wire.h"

namespace quillo::xmpp {
XmppSession::XmppSession(SessionHost& host, AccountRecord& account, XmppLinkFactory link_factory,
                         platform::Clock& clock, XmppSessionOptions options)
    : ImSession(host, account),
      link_factory_(std::move(link_factory)),
      clock_(clock),
      options_(options) {
    this->account().login.LowerAscii();
}

XmppSession::~XmppSession() = default;

StrView8 XmppSession::UserPart() const { return SplitLogin(account().login, account().host).user; }

StrView8 XmppSession::Domain() const { return SplitLogin(account().login, account().host).domain; }

void XmppSession::Connect() {
    if (!link_ && link_factory_) link_ = link_factory_(*this, kChunkSize);
    if (!link_) {
        SetDisconnectionStatus(kDisconnectFailed);
        return;
    }
    // No socket means no OnClosed will ever come: count it as a lost connection, which the
    // manager retries while the account's attempts last.
    if (!StartLink()) SetDisconnectionStatus(kDisconnectReconnect);
}

bool XmppSession::StartLink() {
    const StrView8 domain = Domain();
    const bool discovers = DiscoversServer(account().host, domain);
    if (discovers)
        link_->SetDiscoveredTarget(domain, account().port, account().secure != 0);
    else
        link_->SetTarget(account().host, account().port, account().secure != 0);
    // A discovered server may be reached in the clear (STARTTLS) whatever the account says: only
    // the connection can tell once it is up.
    encrypted_ = !discovers && account().secure != 0;
    phase_ = LoginPhase::kConnecting;
    stream_broken_ = false;
    MakeReader();
    return link_->Connect();
}

void XmppSession::MakeReader() {
    XmppReaderListener& events = *this;
    reader_ = std::make_unique<XmppStreamReader>(events, service());
}

void XmppSession::Flush() {
    if (link_ && !out_.Failed() && !out_.Text().IsEmpty()) link_->Send(out_.Text());
    out_.Clear();
}

bool XmppSession::SendStanza(StrView8 message_to, uint32_t local_id) {
    if (out_.Failed() || out_.Text().IsEmpty()) {
        out_.Clear();
        return false;
    }
    if (!sm_.Keep(out_.Text(), message_to, local_id)) {
        // The server has acknowledged nothing for thousands of stanzas.
        out_.Clear();
        ReportUnacknowledged();
        sm_.Stop();
        SetDisconnectionStatus(kDisconnectReconnect);
        return false;
    }
    // While the stream is being resumed the stanza waits in the queue, resent once resumed. A
    // stanza the connection refused is still resent by a resumption, if the stream allows one.
    const bool left = resuming_ || (link_ && link_->Send(out_.Text()) > 0) || sm_.Resumable();
    out_.Clear();
    // A message is confirmed as soon as the server has it.
    if (sm_.Active() && !message_to.IsEmpty() && !resuming_) {
        out_.Put(wire::kSmRequest);
        Flush();
    }
    return left;
}

void XmppSession::FlushCredential() {
    Flush();
    out_.Wipe();
}

// --- connection --------------------------------------------------------------------------

void XmppSession::OnConnected() {
    // The second OnConnected of a connection: TLS is up, and the stream starts again on it.
    if (phase_ == LoginPhase::kTlsHandshake) {
        encrypted_ = true;
        phase_ = LoginPhase::kConnecting;
    } else if (phase_ != LoginPhase::kConnecting) {
        return;
    }
    if (link_ && link_->Encrypted()) encrypted_ = true;
    OpenStream();
}

int32_t XmppSession::OnChunk(StrView8 bytes) {
    if (!reader_ || stream_broken_) return 0;
    const int32_t result = reader_->Feed(bytes);
    // The stream was taken over (TLS) or restarted (after SASL): its next bytes start a new
    // document, read by a new reader.
    if (reader_->Ended()) {
        MakeReader();
    } else if (result != kErrorNone) {
        // Nothing after the fault can be read: the connection is as good as lost.
        stream_broken_ = true;
        StrBuf8<200> cause;
        cause.Append("invalid XML from the server: ");
        cause.Append(ExpatStream::Describe(result));
        RaiseMalformedStream(host(), service(), cause);
        if (link_) link_->Disconnect();
        SetDisconnectionStatus(kDisconnectReconnect);
    }
    return result;
}

void XmppSession::OnClosed(int32_t reason) {
    (void)reason;
    if (resuming_) {
        ResumeFailed();
        return;
    }
    if (IsSignedIn() && sm_.Resumable()) {
        // The closed connection delivers nothing more; it is kept, as it is inside this call.
        retired_links_.push_back(std::move(link_));
        StartResume();
        return;
    }
    // A handshake whose end the connection explained (a dropped handshake is retried, a rejected
    // certificate is not) is left to the manager; an unexplained one would fail again.
    if (phase_ == LoginPhase::kTlsHandshake && (!LastFault().Any() || LastFault().SendLost()))
        FailLogin(kDisconnectFailed, notice::kTlsFailed);
    SetDisconnectionStatus(kDisconnectReconnect);
}

// --- commands ------------------------------------------------------------------------------

void XmppSession::SayGoodbye(std::chrono::steady_clock::time_point deadline) {
    if (!IsSignedIn() || !link_) return;
    out_.Clear();
    out_.Put(wire::kLoggedOut);
    out_.Put(wire::kStreamEnd);
    if (!out_.Failed()) link_->SendLast(out_.Text(), deadline);
    out_.Clear();
    phase_ = LoginPhase::kFailed;
}

void XmppSession::SetStatus(int32_t status) {
    if (!Accepting() || !IsValidStatus(status)) return;
    out_.Put(wire::kPresence[status]);
    SendStanza();
}

void XmppSession::SetStatusWithText(int32_t status, StrView8 text) {
    if (text.IsEmpty()) {
        SetStatus(status);
        return;
    }
    if (!Accepting() || !IsValidStatus(status)) return;
    out_.Put(wire::kPresenceWithText[status], {CutForEscaping(text, wire::kMaxEscapedText)});
    SendStanza();
}

SendResult XmppSession::SendMessage(const MessageRecord& message) {
    if (!Accepting()) return SendResult::kNotNow;
    const XmppMessageIdText id = XmppMessageId(message.local_id);
    out_.Put(wire::kMessage, {message.contact.id, id, message.text});
    if (out_.Failed()) {
        // Too long for a stanza this client builds: another try would fail the same way.
        out_.Clear();
        return SendResult::kRefused;
    }
    if (!SendStanza(message.contact.id, message.local_id)) return SendResult::kNotNow;
    awaiting_.Add(id, message);
    // The message carried "active": the next key starts a new composing.
    std::erase_if(sent_states_,
                  [&](const auto& entry) { return entry.first == message.contact.id.Sv(); });
    return SendResult::kSent;
}

void XmppSession::SendTyping(const ContactRecord& contact, int32_t state) {
    if (!Accepting() || state < kChatStateActive || state > kChatStatePaused) return;
    auto entry = std::find_if(sent_states_.begin(), sent_states_.end(),
                              [&](const auto& sent) { return sent.first == contact.id.Sv(); });
    if (entry != sent_states_.end() && entry->second == state) return;
    if (entry == sent_states_.end()) {
        sent_states_.emplace_back(std::string(contact.id.Sv()), state);
    } else {
        entry->second = state;
    }
    out_.Put(wire::kChatState[state], {contact.id});
    SendStanza();
}

void XmppSession::OnReceiptRequested(StrView8 to, StrView8 id) {
    if (!Accepting()) return;
    out_.Put(wire::kReceipt, {to, id});
    SendStanza();
}

void XmppSession::OnReceipt(StrView8 from, StrView8 id) {
    if (!IsSignedIn()) return;
    std::optional<MessageRecord> sent = awaiting_.Take(id);
    if (!sent) return;
    // Only the recipient confirms its message; anyone else's word is not taken.
    if (!sent->contact.id.Equals(from)) {
        awaiting_.Add(id, *sent);
        return;
    }
    MessageRecord report = AwaitingReceipts::Delivered(*sent);
    host().Notify(report);
}

void XmppSession::OnMessageError(StrView8 from, StrView8 id, StrView8 condition) {
    if (!IsSignedIn()) return;
    std::optional<MessageRecord> sent = awaiting_.Take(id);
    if (!sent) return;
    // The bounce comes from the recipient's address or from its server.
    const StrView8 recipient = sent->contact.id;
    const int32_t at = recipient.FindChar('@');
    const StrView8 domain =
        at >= 0 ? recipient.Mid(at + 1, recipient.Length() - at - 1) : recipient;
    if (!from.Equals(recipient) && !from.Equals(domain)) {
        awaiting_.Add(id, *sent);
        return;
    }
    MessageRecord report = AwaitingReceipts::NotDelivered(*sent, condition);
    host().Notify(report);
}

void XmppSession::GetContactList(ContactArray& contacts, ContactRecord& self) {
    contacts.Clear();
    self = ContactRecord();
}

void XmppSession::AnswerAuthorisation(const ContactRecord& contact) {
    if (!Accepting()) return;
    if (contact.code == ImEvent::AuthorisationGrant)
        out_.Put(wire::kSubscribed, {contact.id});
    else if (contact.code == ImEvent::AuthorisationDeny)
        out_.Put(wire::kUnsubscribed, {contact.id});
    else
        return;
    SendStanza();
}

void XmppSession::RequestAuthorisation(const ContactRecord& contact) {
    if (!Accepting()) return;
    out_.Put(wire::kSubscribe, {contact.id});
    SendStanza();
}

void XmppSession::AddContact(const ContactRecord& contact) {
    if (!Accepting()) return;
    SendRosterChange("add", contact);
}

void XmppSession::RenameContact(const ContactRecord& contact) {
    if (!Accepting()) return;
    SendRosterChange("rnm", contact);
}

void XmppSession::RemoveContact(const ContactRecord& contact) {
    if (!Accepting()) return;
    const StrView8 id = RecordPending("rem", contact);
    out_.Put(wire::kRosterRemove, {id, contact.id});
    SendStanza();
}

void XmppSession::OnRosterChangeConfirmed(StrView8 id) {
    int32_t index = -1;
    for (int32_t i = 0; i <= pending_.Top() && index < 0; ++i) {
        const ContactRecord* entry = pending_.Get(i);
        if (entry != nullptr && entry->ref.Equals(id)) index = i;
    }
    if (index < 0) return;
    ContactRecord entry = *pending_.Get(index);
    pending_.RemoveAt(index);
    entry.ref = entry.group;
    const StrView8 verb = id.Left(4);
    if (verb == "add_") {
        entry.code = ImEvent::ContactAdded;
        out_.Put(wire::kSubscribe, {entry.id});
        SendStanza();
    } else if (verb == "rem_") {
        entry.code = ImEvent::ContactRemoved;
    } else {
        entry.code = ImEvent::ContactRenamed;
    }
    host().Notify(entry);
}

StrView8 XmppSession::RecordPending(StrView8 verb, const ContactRecord& contact) {
    ContactRecord copy = contact;
    Format(copy.ref, "%S_%d", verb, request_counter_);
    request_counter_ = request_counter_ == INT32_MAX ? 0 : request_counter_ + 1;
    return pending_.Get(pending_.Add(copy))->ref;
}

void XmppSession::SendRosterChange(StrView8 verb, const ContactRecord& contact) {
    const StrView8 id = RecordPending(verb, contact);
    out_.Put(service() == kGoogleTalk ? wire::kRosterSetGoogle : wire::kRosterSet, {id});
    const StrView8 name = CutForEscaping(contact.name, wire::kMaxEscapedText);
    if (!name.IsEmpty()) out_.Put(wire::kRosterItemName, {name});
    out_.Put(wire::kRosterItemJid, {contact.id});
    if (!contact.group.IsEmpty()) out_.Put(wire::kRosterItemGroup, {contact.group});
    out_.Put(wire::kRosterSetEnd);
    SendStanza();
}

void XmppSession::KeepAlive() {
    // A resumption still not done at the second keep-alive is given up: the server neither
    // failed nor answered it.
    if (resuming_) {
        if (resume_keepalives_++ > 0) {
            link_.reset();  // outside its calls: nothing more is delivered from it
            ResumeFailed();
        }
        return;
    }
    // Not even white space may go between <starttls/> and the TLS handshake.
    if (!IsSignedIn()) return;
    if (!sm_.Active()) {
        out_.Put(wire::kKeepAlive);
        Flush();
        return;
    }
    // The server has not answered the last keep-alive's request: the connection is dead, even
    // if no error has said so.
    if (keepalive_ack_pending_) {
        link_.reset();  // outside its calls: nothing more is delivered from it
        if (sm_.Resumable()) {
            StartResume();
        } else {
            SetDisconnectionStatus(kDisconnectReconnect);
        }
        return;
    }
    keepalive_ack_pending_ = true;
    out_.Put(wire::kSmRequest);
    Flush();
}

}  // namespace quillo::xmpp
