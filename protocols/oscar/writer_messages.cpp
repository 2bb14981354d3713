// CAIMWriter: text messages, their acknowledgement and the ICQ offline-message requests.
#include <algorithm>

#include "protocols/oscar/caim_writer.h"
#include "protocols/oscar/capabilities.h"
#include "protocols/oscar/message_split.h"

namespace quillo::oscar {
namespace {

constexpr uint8_t kCapabilityFragment[] = {0x05, 0x01, 0x00, 0x04, 0x01, 0x02, 0x01, 0x01};
// Frame bytes around the text: header, SNAC header, cookie, channel, the recipient's length byte
// and the TLVs; the recipient id comes on top.
constexpr size_t kPlainOverhead = 55;
constexpr size_t kRendezvousOverhead = 179;

// A recipient of 9 characters leaves kMessageFrameLimit - 64 for plain text. The length is capped
// at 255, the most its length byte can hold, and 0 comes back instead of an unsigned wrap when
// nothing is left.
size_t TextBudget(size_t overhead, StrView8 recipient) {
    const size_t used = overhead + static_cast<size_t>(std::min<int32_t>(recipient.Length(), 0xFF));
    return used < CAIMWriter::kMessageFrameLimit ? CAIMWriter::kMessageFrameLimit - used : 0;
}

}  // namespace

std::array<uint8_t, 8> CAIMWriter::NewMessageCookie() {
    std::array<uint8_t, 8> cookie{};
    for (size_t half = 0; half < 2; ++half) {
        // One random number fills four bytes, highest first: 0x11223344 gives 11 22 33 44.
        const uint32_t r = Random();
        for (size_t i = 0; i < 4; ++i)
            cookie[half * 4 + i] = static_cast<uint8_t>(r >> (24 - 8 * i));
    }
    return cookie;
}

OscarFrame CAIMWriter::MessageHeader(const std::array<uint8_t, 8>& cookie, uint16_t channel,
                                     StrView8 recipient) {
    // message_counter_ goes out as the request id, so the senders raise it before calling this.
    OscarFrame frame = OscarFrame::Snac(0x04, 0x06, message_counter_, kMessageFrameLimit);
    frame.Bytes(cookie).U16(channel).ShortString(recipient.Sv());
    return frame;
}

// Returns how many pieces went out. The first failed Send ends the loop: earlier pieces stay sent
// and recorded, while the failed one is not recorded though its counter value is used up.
size_t CAIMWriter::SendPlainMessage(StrView8 recipient, std::string_view utf8_text,
                                    std::vector<SentPiece>* sent) {
    const auto pieces =
        SplitIntoCodePagePieces(utf8_text, code_page_, TextBudget(kPlainOverhead, recipient));
    size_t left = 0;
    for (const std::string& text : pieces) {
        ++message_counter_;
        const auto cookie = NewMessageCookie();
        OscarFrame frame = MessageHeader(cookie, 1, recipient);
        const size_t mark = frame.BeginTlv(0x02);
        frame.Bytes(kCapabilityFragment).U8(0x01).U8(0x01);
        // The length covers the two 16-bit zeros as well as the text: 5 bytes of text give 9.
        frame.U16(static_cast<uint16_t>(text.size() + 4)).U16(0).U16(0).Text(text);
        frame.EndTlv(mark);
        // Acknowledged by the server; stored by it when the contact is offline.
        frame.TlvEmpty(0x03);
        frame.TlvEmpty(0x06);
        if (!Send(frame)) return left;
        ++left;
        if (sent != nullptr) sent->push_back(SentPiece{cookie, message_counter_});
    }
    return left;
}

size_t CAIMWriter::SendRendezvousMessage(StrView8 recipient, std::string_view utf8_text,
                                         std::vector<SentPiece>* sent) {
    const auto pieces = SplitIntoUtf8Pieces(utf8_text, TextBudget(kRendezvousOverhead, recipient));
    size_t left = 0;
    for (const std::string& text : pieces) {
        ++message_counter_;
        const auto cookie = NewMessageCookie();
        OscarFrame frame = MessageHeader(cookie, 2, recipient);
        // Both TLVs get their lengths when they are closed, so the inner 0x2711 must end before
        // 0x05.
        const size_t rendezvous = frame.BeginTlv(0x05);
        frame.U16(0).Bytes(cookie).Bytes(kCapServerRelay);
        frame.TlvU16(0x0A, 1).TlvEmpty(0x0F);
        const size_t data = frame.BeginTlv(0x2711);
        const uint16_t sequence = rendezvous_sequence_++;
        // The 27 counts the bytes after it on this line (2 + 16 + 2 + 4 + 1 + 2) and the 14 those
        // after it on the next (2 + 12), so a changed field changes its count. Both blocks carry
        // the same sequence, which is why it is read once.
        frame.U16Le(27).U16Le(8).Zeros(16).U16(0).U32Le(3).U8(0).U16Le(sequence);
        frame.U16Le(14).U16Le(sequence).Zeros(12);
        frame.U8(1).U8(0).U16(0).U16Le(1);
        // One more than the text, for the closing zero byte: 2 bytes of text give 3.
        frame.U16Le(static_cast<uint16_t>(text.size() + 1)).Text(text).U8(0);
        frame.U32(0).U8(0xFF).U8(0xFF).U8(0xFF).U8(0x00);
        frame.U32Le(static_cast<uint32_t>(kUtf8CapabilityText.size())).Text(kUtf8CapabilityText);
        frame.EndTlv(data);
        frame.EndTlv(rendezvous);
        // Asks the server for an acknowledgement.
        frame.TlvEmpty(0x03);
        if (!Send(frame)) return left;
        ++left;
        if (sent != nullptr) sent->push_back(SentPiece{cookie, message_counter_});
    }
    return left;
}

void CAIMWriter::SendTyping(StrView8 recipient, uint16_t state) {
    OscarFrame frame = OscarFrame::Snac(0x04, 0x14, message_counter_, 300);
    // Eight zero bytes stand where a message has its cookie, and message_counter_ is sent without
    // being advanced.
    frame.Zeros(8).U16(1).ShortString(recipient.Sv()).U16(state);
    Send(frame);
}

// cookie and sequence must be those of the received message, since the sender matches the
// acknowledgement by them.
void CAIMWriter::SendAcknowledgement(const std::array<uint8_t, 8>& cookie, StrView8 sender,
                                     uint16_t sequence) {
    OscarFrame frame = OscarFrame::Snac(0x04, 0x0B, message_counter_, 96);
    frame.Bytes(cookie).U16(2).ShortString(sender.Sv()).U16(3);
    frame.U8(0x00).U8(0x33).U8(0x00).U8(0x08).Zeros(16).U16(0).U32(3).U8(0).U16Le(sequence);
    frame.U8(0x00).U8(0x16).U16Le(sequence).Zeros(12).U8(1).U8(0).U16(0).U16(0).U16(0);
    Send(frame);
}

void CAIMWriter::SendOfflineCommand(uint32_t request_id, uint32_t own_number, uint16_t command) {
    OscarFrame frame = OscarFrame::Snac(0x15, 0x02, request_id, 14);
    // The lengths nest: 10 covers the 2-byte 8 and what follows it, 8 covers number, command and
    // frame sequence (4 + 2 + 2).
    frame.U16(0x0001).U16(10).U16Le(8).U32Le(own_number).U16Le(command).U16(frame_sequence_);
    Send(frame);
}

void CAIMWriter::SendOfflineRequest(uint32_t own_number) {
    SendOfflineCommand(0x00020001, own_number, 60);
}

// Removes the stored messages from the server, so it belongs after those asked for with
// SendOfflineRequest have arrived.
void CAIMWriter::SendOfflineDelete(uint32_t own_number) {
    SendOfflineCommand(0x00020002, own_number, 62);
}

}  // namespace quillo::oscar
