// Bounds-checked reading of received binary data. Every read names an offset inside the bytes it
// was given; a read that would pass the end yields nothing (std::nullopt or false) and never
// touches memory outside the buffer. Big-endian is the network order of OSCAR and YMSG; the
// little-endian forms serve the ICQ-specific data inside OSCAR.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillo {

class ByteReader {
  public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    ByteReader(const void* data, size_t size)
        : bytes_(static_cast<const uint8_t*>(data), data == nullptr ? 0 : size) {}
    explicit ByteReader(std::string_view text) : ByteReader(text.data(), text.size()) {}

    size_t size() const { return bytes_.size(); }
    std::span<const uint8_t> bytes() const { return bytes_; }

    bool Has(size_t offset, size_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }

    std::optional<uint8_t> U8(size_t offset) const {
        if (!Has(offset, 1)) return std::nullopt;
        return bytes_[offset];
    }
    std::optional<uint16_t> U16Be(size_t offset) const {
        if (!Has(offset, 2)) return std::nullopt;
        return static_cast<uint16_t>(bytes_[offset] << 8 | bytes_[offset + 1]);
    }
    std::optional<uint16_t> U16Le(size_t offset) const {
        if (!Has(offset, 2)) return std::nullopt;
        return static_cast<uint16_t>(bytes_[offset] | bytes_[offset + 1] << 8);
    }
    std::optional<uint32_t> U32Be(size_t offset) const {
        if (!Has(offset, 4)) return std::nullopt;
        return uint32_t{bytes_[offset]} << 24 | uint32_t{bytes_[offset + 1]} << 16 |
               uint32_t{bytes_[offset + 2]} << 8 | uint32_t{bytes_[offset + 3]};
    }
    std::optional<uint32_t> U32Le(size_t offset) const {
        if (!Has(offset, 4)) return std::nullopt;
        return uint32_t{bytes_[offset]} | uint32_t{bytes_[offset + 1]} << 8 |
               uint32_t{bytes_[offset + 2]} << 16 | uint32_t{bytes_[offset + 3]} << 24;
    }

    // count bytes at offset, or nothing when they are not all there.
    std::optional<std::span<const uint8_t>> Bytes(size_t offset, size_t count) const {
        if (!Has(offset, count)) return std::nullopt;
        return bytes_.subspan(offset, count);
    }
    std::optional<std::string_view> Text(size_t offset, size_t count) const {
        if (!Has(offset, count)) return std::nullopt;
        return std::string_view(reinterpret_cast<const char*>(bytes_.data() + offset), count);
    }

    // The bytes from offset to the end (empty when offset is past the end).
    ByteReader From(size_t offset) const {
        return offset >= bytes_.size() ? ByteReader() : ByteReader(bytes_.subspan(offset));
    }
    // count bytes at offset, cut to what exists.
    ByteReader Slice(size_t offset, size_t count) const {
        if (offset >= bytes_.size()) return ByteReader();
        return ByteReader(bytes_.subspan(offset, std::min(count, bytes_.size() - offset)));
    }

  private:
    std::span<const uint8_t> bytes_;
};

// Sequential reads over a ByteReader: each read advances on success and fails (leaving the
// position) when the bytes are not there.
class ByteCursor {
  public:
    explicit ByteCursor(ByteReader reader, size_t position = 0) : reader_(reader), pos_(position) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return pos_ <= reader_.size() ? reader_.size() - pos_ : 0; }
    bool AtEnd() const { return remaining() == 0; }
    const ByteReader& reader() const { return reader_; }

    bool U8(uint8_t& out) { return Take(reader_.U8(pos_), 1, out); }
    bool U16Be(uint16_t& out) { return Take(reader_.U16Be(pos_), 2, out); }
    bool U16Le(uint16_t& out) { return Take(reader_.U16Le(pos_), 2, out); }
    bool U32Be(uint32_t& out) { return Take(reader_.U32Be(pos_), 4, out); }
    bool U32Le(uint32_t& out) { return Take(reader_.U32Le(pos_), 4, out); }
    bool Bytes(size_t count, std::span<const uint8_t>& out) {
        return Take(reader_.Bytes(pos_, count), count, out);
    }
    bool Text(size_t count, std::string_view& out) {
        return Take(reader_.Text(pos_, count), count, out);
    }
    bool Skip(size_t count) {
        if (!reader_.Has(pos_, count)) return false;
        pos_ += count;
        return true;
    }

  private:
    template <class T>
    bool Take(const std::optional<T>& value, size_t width, T& out) {
        if (!value) return false;
        out = *value;
        pos_ += width;
        return true;
    }

    ByteReader reader_;
    size_t pos_;
};

}  // namespace quillo
