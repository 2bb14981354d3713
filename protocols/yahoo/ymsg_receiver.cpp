/*
 * Turns received bytes into packets. Bytes collect in the header buffer until it is full, then in
 * the body until its announced length is reached, and the split pairs go to the handler. Body and
 * pairs are reused for each packet and emptied once the handler returns.
 */
#include "protocols/yahoo/ymsg_receiver.h"

namespace quillo {

void SplitYmsgBody(StrView8 body, YmsgPairList& pairs) {
    pairs.Clear();
    bool next_is_key = true;
    int32_t start = 0;
    for (;;) {
        const int32_t end = body.FindFrom(start, kYmsgSeparator);
        // An unterminated rest ends the loop. "7", separator, "ann", separator, "10" gives one
        // pair, 7=ann, and the "10" is dropped.
        if (end < 0) break;
        const StrView8 item = body.Mid(start, end - start);
        if (next_is_key)
            pairs.SetKey(item);
        else
            pairs.SetValue(item);
        next_is_key = !next_is_key;
        start = end + kYmsgSeparator.Length();
    }
}

YmsgReceiver::YmsgReceiver(YmsgPacketHandler& handler) : handler_(handler) { body_.reserve(2048); }

void YmsgReceiver::Feed(StrView8 bytes) {
    for (int32_t i = 0; i < bytes.Length(); ++i) Feed(static_cast<uint8_t>(bytes.Data()[i]));
}

void YmsgReceiver::Feed(uint8_t byte) {
    if (in_header_) {
        header_bytes_.AppendChar(static_cast<char>(byte));
        if (header_bytes_.IsFull()) ParseHeader();
        return;
    }
    body_.push_back(static_cast<char>(byte));
    // Tested after each added byte, so the body ends exactly at its length and the next byte
    // starts a new header.
    if (static_cast<int32_t>(body_.size()) == header_.body_length) Complete();
}

void YmsgReceiver::ParseHeader() {
    const auto* h = reinterpret_cast<const unsigned char*>(header_bytes_.Data());
    auto u32 = [h](int i) {
        return static_cast<int32_t>(uint32_t{h[i]} << 24 | uint32_t{h[i + 1]} << 16 |
                                    uint32_t{h[i + 2]} << 8 | uint32_t{h[i + 3]});
    };
    header_.body_length = h[8] << 8 | h[9];
    header_.service = h[11];
    header_.status = u32(12);
    header_.session_id = u32(16);
    header_bytes_.Zero();
    // An empty body must complete here, because Feed checks the length only after adding a body
    // byte. The body buffer is still empty from the previous packet, so the handler gets no pairs.
    if (header_.body_length == 0) {
        Complete();
        return;
    }
    in_header_ = false;
    body_.clear();
    body_.reserve(static_cast<size_t>(header_.body_length));
}

void YmsgReceiver::Complete() {
    SplitYmsgBody(StrView8(body_.data(), static_cast<int32_t>(body_.size())), pairs_);
    handler_.OnYmsgPacket(header_, pairs_);
    body_.clear();
    pairs_.Clear();
    in_header_ = true;
}

}  // namespace quillo
