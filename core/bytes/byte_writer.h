// Building binary packets: big- and little-endian fields appended to a growable byte buffer,
// with a way to patch a length field once the body is known.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillo {

class ByteWriter {
  public:
    ByteWriter() = default;
    explicit ByteWriter(size_t reserve) { bytes_.reserve(reserve); }

    ByteWriter& U8(uint8_t v) {
        bytes_.push_back(v);
        return *this;
    }
    ByteWriter& U16Be(uint16_t v) {
        return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v));
    }
    ByteWriter& U16Le(uint16_t v) {
        return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8));
    }
    ByteWriter& U32Be(uint32_t v) {
        return U16Be(static_cast<uint16_t>(v >> 16)).U16Be(static_cast<uint16_t>(v));
    }
    ByteWriter& U32Le(uint32_t v) {
        return U16Le(static_cast<uint16_t>(v)).U16Le(static_cast<uint16_t>(v >> 16));
    }
    ByteWriter& Bytes(std::span<const uint8_t> data) {
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }
    ByteWriter& Text(std::string_view text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        return *this;
    }
    ByteWriter& Zeros(size_t count) {
        bytes_.insert(bytes_.end(), count, 0);
        return *this;
    }

    // Overwrites an already written field, e.g. a length known only after the body.
    void PatchU16Be(size_t offset, uint16_t v) {
        if (offset + 2 > bytes_.size()) return;
        bytes_[offset] = static_cast<uint8_t>(v >> 8);
        bytes_[offset + 1] = static_cast<uint8_t>(v);
    }

    size_t size() const { return bytes_.size(); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string_view view() const {
        return std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
    }
    void Clear() { bytes_.clear(); }

  private:
    std::vector<uint8_t> bytes_;
};

}  // namespace quillo
