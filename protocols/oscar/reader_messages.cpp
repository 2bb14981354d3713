// CAIMReader: incoming messages, missed-message notices and ICQ offline messages.
#include "core/session/event_codes.h"
#include "protocols/oscar/caim_reader.h"
#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/icq_server_reply.h"
#include "protocols/oscar/incoming_message.h"
#include "protocols/oscar/oscar_session.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/status_values.h"

namespace quillo::oscar {

// A system message is not shown, but it is still acknowledged when it asks for that; a body that
// parses to no known form gets neither.
void CAIMReader::OnIncomingMessage(const ByteReader& body) {
    const IncomingMessage incoming = ParseIncomingMessage(body, session_.code_page());
    if (incoming.form == IncomingMessage::Form::kNone) return;
    if (!incoming.FromSystem()) RaiseMessage(incoming.sender, incoming.sender, incoming.text);
    if (incoming.acknowledge)
        writer().SendAcknowledgement(incoming.cookie, StrView8(incoming.sender),
                                     incoming.ack_sequence);
}

void CAIMReader::RaiseMessage(StrView8 id, StrView8 name, std::string_view text,
                              std::optional<int64_t> sent_at) {
    ResetContact(message_.contact);
    message_.contact.id.Assign(id);
    message_.contact.name.Assign(name);
    message_.protocol = session_.service();
    message_.code = ImEvent::Message;
    message_.SetText(StrView8(text));
    message_.SetNow(session_.clock());
    if (sent_at) {
        const TimeStamp sent = platform::LocalTimeOfUnixSeconds(*sent_at);
        if (sent.year != 0) message_.time = sent;
    }
    session_.Raise(message_);
}

// The cookie is the 8 bytes after the SNAC header, positions 10 to 17. A body that ends earlier is
// dropped whole, so a partly filled cookie never reaches the session.
void CAIMReader::OnMessageAcknowledged(const ByteReader& body) {
    std::array<uint8_t, 8> cookie{};
    for (size_t i = 0; i < cookie.size(); ++i) {
        const std::optional<uint8_t> byte = body.U8(10 + i);
        if (!byte) return;
        cookie[i] = *byte;
    }
    session_.OnMessageAcknowledged(cookie);
}

void CAIMReader::OnMessageError(const ByteReader& body) {
    // Bytes 6 to 9 of the SNAC header are the request number, which ties the refusal to the
    // message that was sent under it.
    if (const std::optional<uint32_t> request = body.U32Be(6)) session_.OnMessageRefused(*request);
}

void CAIMReader::OnTyping(const ByteReader& body) {
    const std::optional<uint8_t> length = body.U8(20);
    if (!length) return;
    const std::optional<uint16_t> state = body.U16Be(21u + *length);
    if (!state) return;
    const std::string id = NormaliseScreenName(CopyBytes(body, 21, *length).Sv());
    if (id.empty()) return;
    ResetContact(message_.contact);
    message_.contact.id.Assign(id);
    message_.contact.name.Assign(id);
    message_.protocol = session_.service();
    message_.code = ImEvent::Typing;
    message_.text.Zero();
    message_.chat_state = *state == kTypingBegun    ? kChatStateComposing
                          : *state == kTypingPaused ? kChatStatePaused
                                                    : kChatStateActive;
    session_.Raise(message_);
    message_.chat_state = 0;
}

void CAIMReader::OnMissedMessages(const ByteReader& body) {
    const uint8_t length = body.U8(12).value_or(0);
    const std::string id = NormaliseScreenName(CopyBytes(body, 13, length).Sv());
    if (id.empty()) return;
    ResetContact(contact_, ImEvent::MissedMessages);
    contact_.id.Assign(id);
    session_.Raise(contact_);
}

void CAIMReader::OnIcqServerReply(const ByteReader& body) {
    const IcqServerReply reply = ParseIcqServerReply(body, session_.code_page());
    switch (reply.kind) {
        case IcqServerReply::Kind::kOfflineMessage:
            // Offline messages name their sender by number only.
            RaiseMessage(reply.sender, StrView8(), reply.text, reply.sent_at);
            return;
        case IcqServerReply::Kind::kOfflineEnd:
            // The server is asked to delete its stored messages only at the end mark, after the
            // messages before it have been raised.
            writer().SendOfflineDelete(session_.OwnNumber());
            return;
        case IcqServerReply::Kind::kOther:
            return;
    }
}

}  // namespace quillo::oscar
