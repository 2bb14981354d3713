// Stream management (XEP-0198) of XmppSession: answering the server's requests, taking its
// acknowledgements, and resuming a lost stream.
#include "core/model/contact_record.h"
#include "core/model/message_record.h"
#include "core/model/protocol_id.h"
#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/xmpp/xmpp_session.h"
#include "protocols/xmpp/xmpp_wire.h"

namespace quillo::xmpp {
namespace {

constexpr StrView8 kSmNamespace = "urn:xmpp:sm:3";

bool IsTrue(StrView8 value) { return value == "true" || value == "1"; }

}  // namespace

void XmppSession::OnStanzaCounted() {
    if (IsSignedIn()) sm_.CountReceived();
}

bool XmppSession::TakeStreamManagement(const XmppNode& element) {
    if (element.AttributeOr("xmlns") != kSmNamespace) return false;
    if (element.Is("r")) {
        if (IsSignedIn() && sm_.Active()) {
            StrBuf8<16> h;
            h.SetDecimal(sm_.Received());
            out_.Put(wire::kSmAnswer, {h});
            Flush();
        }
    } else if (element.Is("a")) {
        uint32_t h = 0;
        if (IsSignedIn() && sm_.Active() && ParseStanzaCount(element.AttributeOr("h"), h) &&
            sm_.Acknowledge(h))
            keepalive_ack_pending_ = false;
    } else if (element.Is("enabled")) {
        if (IsSignedIn() && sm_.Active())
            sm_.Enabled(element.AttributeOr("id"), IsTrue(element.AttributeOr("resume")));
    } else if (element.Is("resumed")) {
        if (phase_ == LoginPhase::kResuming) OnResumed(element);
    } else if (element.Is("failed")) {
        if (phase_ == LoginPhase::kResuming)
            ResumeFailed();
        else if (IsSignedIn())
            sm_.Stop();  // no stream management on this stream; it goes on without
    }
    return true;
}

void XmppSession::StartResume() {
    resuming_ = true;
    keepalive_ack_pending_ = false;
    resume_keepalives_ = 0;
    sasl_.reset();
    if (link_factory_) link_ = link_factory_(*this, kChunkSize);
    if (!link_ || !StartLink()) ResumeFailed();
}

void XmppSession::OnResumed(const XmppNode& resumed) {
    uint32_t h = 0;
    if (!ParseStanzaCount(resumed.AttributeOr("h"), h) ||
        resumed.AttributeOr("previd") != sm_.Id() || !sm_.Acknowledge(h)) {
        ResumeFailed();
        return;
    }
    phase_ = LoginPhase::kSignedIn;
    resuming_ = false;
    // Exactly what the server did not confirm, in the order it was first sent; what the user
    // sent meanwhile waits at the end of the same queue.
    for (const StreamManagement::Stanza& stanza : sm_.Unacknowledged()) link_->Send(stanza.text);
    if (!sm_.Unacknowledged().empty()) {
        out_.Put(wire::kSmRequest);
        Flush();
    }
}

void XmppSession::ResumeFailed() {
    if (!resuming_) return;
    resuming_ = false;
    ReportUnacknowledged();
    sm_.Stop();
    // A fresh sign-in, by the manager, within the account's attempts.
    SetDisconnectionStatus(kDisconnectReconnect);
}

void XmppSession::ReportUnacknowledged() {
    for (const StreamManagement::Stanza& stanza : sm_.Unacknowledged()) {
        if (stanza.message_to.empty()) continue;
        ContactRecord contact(service());
        contact.id = StrView8(stanza.message_to);
        contact.status = kStatusOnline;  // not known to be offline
        contact.code = ImEvent::MessageUndelivered;
        host().Notify(contact);
        if (stanza.local_id == 0) continue;
        // By its number too, so that where the message is kept it is marked as perhaps lost.
        MessageRecord unconfirmed(contact);
        unconfirmed.contact.code = ImEvent::None;
        unconfirmed.local_id = stanza.local_id;
        unconfirmed.code = ImEvent::MessageUnconfirmed;
        host().Notify(unconfirmed);
    }
}

}  // namespace quillo::xmpp
