// Building one outgoing FLAP frame: the header, the SNAC header for channel 2, then the fields.
// The sequence and the body length are written when the frame is finished.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/bytes/byte_writer.h"
#include "protocols/oscar/oscar_wire.h"

namespace quillo::oscar {

class OscarFrame {
  public:
    // A frame on the given channel with an empty body so far.
    explicit OscarFrame(uint8_t channel, size_t reserve = 64);
    // A channel-2 frame starting with the SNAC header (flags 0).
    static OscarFrame Snac(uint16_t family, uint16_t subtype, uint32_t request_id,
                           size_t reserve = 64);

    ByteWriter& body() { return writer_; }
    OscarFrame& U8(uint8_t v) {
        writer_.U8(v);
        return *this;
    }
    OscarFrame& U16(uint16_t v) {
        writer_.U16Be(v);
        return *this;
    }
    OscarFrame& U32(uint32_t v) {
        writer_.U32Be(v);
        return *this;
    }
    OscarFrame& U16Le(uint16_t v) {
        writer_.U16Le(v);
        return *this;
    }
    OscarFrame& U32Le(uint32_t v) {
        writer_.U32Le(v);
        return *this;
    }
    OscarFrame& Bytes(std::span<const uint8_t> data) {
        writer_.Bytes(data);
        return *this;
    }
    OscarFrame& Text(std::string_view text) {
        writer_.Text(text);
        return *this;
    }
    OscarFrame& Zeros(size_t n) {
        writer_.Zeros(n);
        return *this;
    }
    // u8 length, then the text (cut to 255 bytes).
    OscarFrame& ShortString(std::string_view text);

    OscarFrame& Tlv(uint16_t type, std::string_view value);
    OscarFrame& Tlv(uint16_t type, std::span<const uint8_t> value);
    OscarFrame& TlvU8(uint16_t type, uint8_t value);
    OscarFrame& TlvU16(uint16_t type, uint16_t value);
    OscarFrame& TlvU32(uint16_t type, uint32_t value);
    OscarFrame& TlvEmpty(uint16_t type) { return Tlv(type, std::string_view()); }

    // A TLV whose value is written next; EndTlv writes its length.
    size_t BeginTlv(uint16_t type);
    void EndTlv(size_t mark);

    // Size of the whole frame so far, header included.
    size_t size() const { return writer_.size(); }
    // Writes sequence and length into the header and returns the finished bytes. A body longer
    // than the length field allows gives an empty result (such a frame is never sent).
    std::string_view Finish(uint16_t sequence);

  private:
    ByteWriter writer_;
};

}  // namespace quillo::oscar
