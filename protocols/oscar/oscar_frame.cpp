/*
 * Appends a frame's fields to one buffer and fills in later what is not known at first. The
 * constructor writes zeros for sequence and length, and Finish patches them once the body is
 * complete. A TLV of variable length works the same way between BeginTlv and EndTlv.
 */
#include "protocols/oscar/oscar_frame.h"

#include <algorithm>

namespace quillo::oscar {

OscarFrame::OscarFrame(uint8_t channel, size_t reserve) : writer_(kFlapHeaderSize + reserve) {
    writer_.U8(kFlapStart).U8(channel).U16Be(0).U16Be(0);
}

OscarFrame OscarFrame::Snac(uint16_t family, uint16_t subtype, uint32_t request_id,
                            size_t reserve) {
    OscarFrame frame(kChannelSnac, kSnacHeaderSize + reserve);
    frame.U16(family).U16(subtype).U8(0).U8(0).U32(request_id);
    return frame;
}

OscarFrame& OscarFrame::ShortString(std::string_view text) {
    text = text.substr(0, std::min<size_t>(text.size(), 0xFF));
    writer_.U8(static_cast<uint8_t>(text.size())).Text(text);
    return *this;
}

OscarFrame& OscarFrame::Tlv(uint16_t type, std::string_view value) {
    const size_t mark = BeginTlv(type);
    writer_.Text(value);
    EndTlv(mark);
    return *this;
}

OscarFrame& OscarFrame::Tlv(uint16_t type, std::span<const uint8_t> value) {
    const size_t mark = BeginTlv(type);
    writer_.Bytes(value);
    EndTlv(mark);
    return *this;
}

OscarFrame& OscarFrame::TlvU8(uint16_t type, uint8_t value) {
    writer_.U16Be(type).U16Be(1).U8(value);
    return *this;
}

OscarFrame& OscarFrame::TlvU16(uint16_t type, uint16_t value) {
    writer_.U16Be(type).U16Be(2).U16Be(value);
    return *this;
}

OscarFrame& OscarFrame::TlvU32(uint16_t type, uint32_t value) {
    writer_.U16Be(type).U16Be(4).U32Be(value);
    return *this;
}

size_t OscarFrame::BeginTlv(uint16_t type) {
    writer_.U16Be(type).U16Be(0);
    // The mark is the offset of the value's first byte. Being a plain offset, it also allows
    // nested TLVs, as long as the inner one is ended first.
    return writer_.size();
}

void OscarFrame::EndTlv(size_t mark) {
    const size_t length = writer_.size() - mark;
    // With mark 10 and size 15, the length 5 goes into bytes 8 and 9.
    writer_.PatchU16Be(mark - 2, static_cast<uint16_t>(std::min<size_t>(length, 0xFFFF)));
}

std::string_view OscarFrame::Finish(uint16_t sequence) {
    const size_t body = writer_.size() - kFlapHeaderSize;
    // Checked before the cast to 16 bits below, which would wrap a longer length.
    if (body > kMaxFlapBody) return {};
    writer_.PatchU16Be(2, sequence);
    writer_.PatchU16Be(4, static_cast<uint16_t>(body));
    // The result views the frame's own buffer, so the frame must outlive its use.
    return writer_.view();
}

}  // namespace quillo::oscar
