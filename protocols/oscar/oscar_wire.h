// The three layers of the OSCAR wire format (FLAP frames, SNAC headers, TLVs) and the bounded
// reads every handler uses on a received frame body. All reads go through ByteReader, so a field
// that lies past the end of the frame reads as nothing, never as memory outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/bytes/byte_reader.h"
#include "core/text/str.h"

namespace quillo::oscar {

constexpr uint8_t kFlapStart = 0x2A;
constexpr size_t kFlapHeaderSize = 6;
constexpr size_t kSnacHeaderSize = 10;
constexpr size_t kTlvHeaderSize = 4;
// The length field is 16 bits wide, so no frame body is longer.
constexpr size_t kMaxFlapBody = 0xFFFF;

enum FlapChannel : uint8_t {
    kChannelSignOn = 1,
    kChannelSnac = 2,
    kChannelSignOff = 4,
    kChannelKeepAlive = 5,
};

// Copy limits of received text: the ordinary one and the long one used for message text.
constexpr size_t kCopyLimit = 1599;
constexpr size_t kLongCopyLimit = 2147;

// SNAC family and subtype of a channel-2 body; both 0 when the body cannot hold the two.
inline uint16_t SnacFamily(const ByteReader& body) { return body.Has(0, 4) ? *body.U16Be(0) : 0; }
inline uint16_t SnacSubtype(const ByteReader& body) { return body.Has(0, 4) ? *body.U16Be(2) : 0; }

// 4 + the TLV's length when its header and its whole value lie inside the bytes; -1 otherwise.
inline int32_t TlvSize(const ByteReader& bytes, size_t offset) {
    const auto length = bytes.U16Be(offset + 2);
    if (!length || !bytes.Has(offset, kTlvHeaderSize + *length)) return -1;
    return static_cast<int32_t>(kTlvHeaderSize + *length);
}

// n bytes at offset, n first cut to limit; empty when they run past the end.
inline StrView8 CopyBytes(const ByteReader& bytes, size_t offset, size_t n,
                          size_t limit = kCopyLimit) {
    if (n > limit) n = limit;
    const auto text = bytes.Text(offset, n);
    return text ? StrView8(*text) : StrView8();
}

// One TLV found in a body: its type, where its value starts and how long the value is.
struct TlvField {
    uint16_t type = 0;
    size_t value_offset = 0;
    uint16_t length = 0;
    size_t size() const { return kTlvHeaderSize + length; }
};

// The TLV at offset when it fits inside the bytes.
inline std::optional<TlvField> TlvAt(const ByteReader& bytes, size_t offset) {
    if (TlvSize(bytes, offset) < 0) return std::nullopt;
    return TlvField{*bytes.U16Be(offset), offset + kTlvHeaderSize, *bytes.U16Be(offset + 2)};
}

}  // namespace quillo::oscar
