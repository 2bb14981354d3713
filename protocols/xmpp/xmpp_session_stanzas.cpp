// What XmppSession does with whole stanzas once it is signed in: the iq requests of the server
// and of contacts (ping, service discovery, roster pushes, anything else refused as the core
// standard asks), and message carbons.
#include "core/model/message_record.h"
#include "core/session/event_codes.h"
#include "protocols/xmpp/xmpp_address.h"
#include "protocols/xmpp/xmpp_session.h"
#include "protocols/xmpp/xmpp_wire.h"

namespace quillo::xmpp {
namespace {

constexpr StrView8 kCarbonsNamespace = "urn:xmpp:carbons:2";
constexpr StrView8 kForwardNamespace = "urn:xmpp:forward:0";

bool IsChatType(const XmppNode& message) {
    const std::optional<StrView8> type = message.Attribute("type");
    return !type || type->EqualsNoCase("chat") || type->EqualsNoCase("normal");
}

}  // namespace

bool XmppSession::IsOwnBareAddress(StrView8 address) const {
    return IsOwnAddress(address, UserPart(), Domain());
}

void XmppSession::OnStanza(const XmppNode& stanza) {
    if (TakeStreamManagement(stanza)) return;
    if (!IsSignedIn()) return;
    if (stanza.Is("iq"))
        AnswerIq(stanza);
    else if (stanza.Is("message"))
        TakeCarbon(stanza);
}

void XmppSession::AnswerIq(const XmppNode& iq) {
    const StrView8 type = iq.AttributeOr("type");
    const bool get = type.EqualsNoCase("get");
    if (!get && !type.EqualsNoCase("set")) return;
    const StrView8 id = iq.AttributeOr("id");
    const std::optional<StrView8> from = iq.Attribute("from");
    const XmppNode* payload = iq.Children().empty() ? nullptr : iq.Children().front().get();
    const auto put_start = [&](StrView8 without_to, StrView8 with_to) {
        if (from)
            out_.Put(with_to, {id, *from});
        else
            out_.Put(without_to, {id});
    };
    if (payload == nullptr) {
        put_start(wire::kIqErrorStart, wire::kIqErrorStartTo);
        out_.Put(wire::kServiceUnavailable);
    } else if (get && payload->Is("ping", "urn:xmpp:ping")) {
        put_start(wire::kIqResult, wire::kIqResultTo);
    } else if (get && payload->Is("query", "http://jabber.org/protocol/disco#info") &&
               !payload->Attribute("node")) {
        put_start(wire::kDiscoInfoStart, wire::kDiscoInfoStartTo);
        out_.Put(wire::kDiscoInfo);
    } else if (!get && payload->Is("query", "jabber:iq:roster") &&
               (!from || IsOwnBareAddress(*from))) {
        // A roster push from the account's own server: acknowledged; the list is read at the
        // next sign-in.
        put_start(wire::kIqResult, wire::kIqResultTo);
    } else {
        put_start(wire::kIqErrorStart, wire::kIqErrorStartTo);
        out_.Put(wire::kServiceUnavailable);
    }
    SendStanza();
}

void XmppSession::TakeCarbon(const XmppNode& message) {
    const XmppNode* received = message.Child("received", kCarbonsNamespace);
    const XmppNode* sent = received == nullptr ? message.Child("sent", kCarbonsNamespace) : nullptr;
    if (received == nullptr && sent == nullptr) return;
    // Anybody can send a message that looks like a carbon; only the account's own bare address
    // (its server, in the account's name) sends real ones.
    if (!IsOwnBareAddress(message.AttributeOr("from"))) return;
    const XmppNode* forwarded =
        (received != nullptr ? received : sent)->Child("forwarded", kForwardNamespace);
    const XmppNode* inner = forwarded != nullptr ? forwarded->Child("message") : nullptr;
    if (inner == nullptr || !IsChatType(*inner)) return;
    const XmppNode* body = inner->Child("body");
    if (body == nullptr || body->Text().IsEmpty()) return;
    MessageRecord record(service());
    SetIdFromAddress(record.contact,
                     inner->AttributeOr(received != nullptr ? StrView8("from") : StrView8("to")));
    if (record.contact.id.IsEmpty()) return;
    record.code = received != nullptr ? ImEvent::Message : ImEvent::OwnMessageElsewhere;
    record.SetText(body->Text());
    record.SetNow(clock_);
    host().Notify(record);
}

}  // namespace quillo::xmpp
