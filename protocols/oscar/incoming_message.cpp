/*
 * Parses a received message into cookie, sender, UTF-8 text and acknowledgement data.
 * ParseIncomingMessage reads the fixed head, then walks the TLVs until the first one of a message
 * type, which alone decides the result. One of three readers takes the text out of it, and each
 * returns false when a field it needs is absent. The form is the sign of success: with kNone, the
 * cookie and sender may still be filled.
 */
#include "protocols/oscar/incoming_message.h"

#include <algorithm>

#include "protocols/oscar/capabilities.h"
#include "protocols/oscar/message_text.h"
#include "protocols/oscar/oscar_text.h"
#include "protocols/oscar/oscar_wire.h"
#include "protocols/oscar/utf8_boundaries.h"

namespace quillo::oscar {
namespace {

constexpr size_t kCookieOffset = 10;
constexpr size_t kSenderOffset = 20;
constexpr uint16_t kTlvPlain = 0x02;
constexpr uint16_t kTlvIcq = 0x05;
constexpr uint16_t kTlvRendezvousData = 0x2711;
constexpr uint32_t kCharsetUcs2 = 0x00020000;
constexpr size_t kShortTextLimit = 1499;
// A long text field beyond the long copy limit keeps this much.
constexpr size_t kOverlongTextKept = 2048;

// The bytes of a text whose length field counts a closing zero byte.
StrView8 ZeroEndedText(const ByteReader& body, size_t offset, uint16_t length_with_zero) {
    if (length_with_zero == 0) return {};
    return CopyBytes(body, offset, std::min<size_t>(length_with_zero - 1u, kShortTextLimit),
                     kShortTextLimit);
}

// The cut comes after conversion because UTF-8 can be longer than the received bytes: 1499 bytes
// of a single-byte code page may become 2998.
std::string FinishText(std::string text) {
    text.resize(Utf8CutAtMost(text, IncomingMessage::kTextLimit));
    return text;
}

bool ReadPlain(const ByteReader& body, size_t o, int code_page, IncomingMessage& message) {
    const auto first_length = body.U16Be(o + 6);
    if (!first_length) return false;
    // Skips the first fragment to reach the length field of the second. With a first length of 1,
    // e is o + 11.
    const size_t e = o + 10 + *first_length;
    const auto m = body.U16Be(e);
    const auto charset = body.U32Be(e + 2);
    if (!m || !charset) return false;
    // The length includes the 4 charset bytes, so 9 means 5 bytes of text. A value below 4 gives
    // empty text, not a wrapped size.
    size_t n = *m >= 4 ? *m - 4u : 0;
    if (n > kLongCopyLimit) n = kOverlongTextKept;
    const std::string_view raw = CopyBytes(body, e + 6, n, kLongCopyLimit).Sv();
    if (*charset == kCharsetUcs2) {
        // UCS-2 has to be converted before cleaning, as its zero bytes would disturb work on
        // single bytes; code page text is cleaned first.
        message.text = CleanReceivedText(Utf8FromUcs2Be(raw), true);
    } else {
        message.text = Utf8FromCodePageText(CleanReceivedText(raw, false), code_page);
    }
    message.form = IncomingMessage::Form::kPlain;
    return true;
}

bool ReadShortIcq(const ByteReader& body, size_t o, int code_page, IncomingMessage& message) {
    // Sender number (4), type (1), flags (1), then the little-endian text length.
    const auto length = body.U16Le(o + 10);
    if (!length) return false;
    const StrView8 raw = ZeroEndedText(body, o + 12, *length);
    message.text = Utf8FromCodePageText(DecodeAngleEntities(raw.Sv(), false), code_page);
    message.form = IncomingMessage::Form::kShortIcq;
    message.acknowledge = true;
    message.ack_sequence = 0;
    return true;
}

// Accepts only a rendezvous whose request number is 1 and whose inner message type is 1. Message
// fields are written after these checks, so a refusal leaves them as they were.
bool ReadRendezvous(const ByteReader& body, size_t o, int code_page, IncomingMessage& message) {
    const auto kind_type = body.U16Be(o + 30);
    const auto kind_length = body.U16Be(o + 32);
    const auto kind = body.U16Be(o + 34);
    // An acknowledgement-type rendezvous carries no text.
    if (kind_type == 0x000A && kind_length == 2 && kind == 2) return false;
    if (kind != 1) return false;
    size_t t = o + 36;
    while (body.Has(t, 2) && body.U16Be(t) != kTlvRendezvousData) t += 2;
    const auto first_block = body.U16Le(t + 4);
    if (!first_block) return false;
    // Steps over the TLV header (4), the block length (2), the block itself, and the second
    // block's length and sequence (4). A first block of 27 bytes gives f = t + 37, with the
    // sequence at t + 35 and the text at t + 57.
    const size_t f = t + *first_block + 10;
    const auto sequence = body.U16Le(f - 2);
    const auto message_type = body.U8(f + 12);
    const auto text_length = body.U16Le(f + 18);
    if (!sequence || !text_length || message_type != 1) return false;
    const StrView8 raw = ZeroEndedText(body, f + 20, *text_length);
    // The marker is looked for 12 bytes after the text field, whose length includes its closing
    // zero. Without it the text is taken as code page text.
    const auto marker = body.Text(f + 20 + *text_length + 12, kUtf8CapabilityText.size());
    const bool utf8 = marker && *marker == kUtf8CapabilityText;
    message.text = DecodeAngleEntities(raw.Sv(), utf8);
    if (!utf8) message.text = Utf8FromCodePageText(message.text, code_page);
    message.form = IncomingMessage::Form::kRendezvous;
    message.acknowledge = true;
    message.ack_sequence = *sequence;
    return true;
}

}  // namespace

IncomingMessage ParseIncomingMessage(const ByteReader& body, int code_page) {
    IncomingMessage message;
    const auto cookie = body.Bytes(kCookieOffset, message.cookie.size());
    const auto name_length = body.U8(kSenderOffset);
    if (!cookie || !name_length) return message;
    std::ranges::copy(*cookie, message.cookie.begin());
    const StrView8 name = CopyBytes(body, kSenderOffset + 1, *name_length);
    message.sender = NormaliseScreenName(
        name.Sv().substr(0, std::min<size_t>(name.Length(), IncomingMessage::kSenderLimit)));

    // After the length byte and the name come 4 more bytes before the TLVs, so a 6-byte name puts
    // the first TLV at 31. The full name length counts here, even when the sender was cut.
    size_t pos = kSenderOffset + 5 + *name_length;
    while (const auto tlv = TlvAt(body, pos)) {
        const size_t o = pos;
        if (tlv->type == kTlvPlain) {
            if (!ReadPlain(body, o, code_page, message))
                message.form = IncomingMessage::Form::kNone;
            break;
        }
        if (tlv->type == kTlvIcq) {
            const auto sender_number = body.U16Be(o + 4);
            // A non-zero value here is part of a sender number, while a rendezvous request starts
            // with zero. A missing value also goes to ReadRendezvous, which then fails on its own
            // reads.
            const bool ok = sender_number && *sender_number != 0
                                ? ReadShortIcq(body, o, code_page, message)
                                : ReadRendezvous(body, o, code_page, message);
            if (!ok) {
                message.form = IncomingMessage::Form::kNone;
                message.acknowledge = false;
                message.text.clear();
            }
            break;
        }
        pos += tlv->size();
    }
    message.text = FinishText(std::move(message.text));
    return message;
}

}  // namespace quillo::oscar
