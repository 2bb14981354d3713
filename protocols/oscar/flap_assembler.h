// Collects received bytes, one at a time, into whole FLAP frames. Bytes before a frame start are
// skipped, so the stream falls back into step after garbage; every frame is kept whole (up to the
// 65 535 bytes its length field allows), so exactly its length in bytes belongs to it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/bytes/byte_reader.h"
#include "protocols/oscar/oscar_wire.h"

namespace quillo::oscar {

class FlapAssembler {
  public:
    // Room kept from the start so that ordinary frames never allocate while they arrive.
    static constexpr size_t kInitialBodyCapacity = 5000;

    FlapAssembler() { body_.reserve(kInitialBodyCapacity); }

    // Empty header and body, counts 0, not complete.
    void Reset();
    // Takes one byte; returns whether a frame is now complete. A complete frame stays until Reset.
    bool Feed(uint8_t byte);

    bool complete() const { return complete_; }
    // Some of a frame has arrived, not all of it.
    bool partial() const { return header_count_ > 0 && !complete_; }
    uint8_t channel() const { return header_[1]; }
    uint16_t sequence() const { return static_cast<uint16_t>(header_[2] << 8 | header_[3]); }
    uint16_t length() const { return static_cast<uint16_t>(header_[4] << 8 | header_[5]); }
    ByteReader body() const { return ByteReader(body_.data(), body_.size()); }
    uint16_t family() const { return SnacFamily(body()); }
    uint16_t subtype() const { return SnacSubtype(body()); }

  private:
    std::array<uint8_t, kFlapHeaderSize> header_{};
    size_t header_count_ = 0;
    bool in_body_ = false;
    std::vector<uint8_t> body_;
    bool complete_ = false;
};

}  // namespace quillo::oscar
