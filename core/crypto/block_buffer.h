#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>

namespace quillo {

// Cuts a byte stream into 64-byte blocks and writes the Merkle-Damgard padding shared by
// MD5 and SHA-1 (0x80, zeros, 64-bit length field). The hash supplies the compression
// function as `compress(const uint8_t* block)`.
class BlockBuffer64 {
  public:
    static constexpr size_t kBlockSize = 64;

    template <typename Compress>
    void Absorb(std::span<const uint8_t> data, Compress&& compress) {
        total_bytes_ += data.size();
        size_t pos = 0;
        if (used_ > 0) {
            const size_t take = std::min(kBlockSize - used_, data.size());
            std::copy_n(data.data(), take, block_.data() + used_);
            used_ += take;
            pos = take;
            if (used_ < kBlockSize) {
                return;
            }
            compress(block_.data());
            used_ = 0;
        }
        for (; data.size() - pos >= kBlockSize; pos += kBlockSize) {
            compress(data.data() + pos);
        }
        std::copy(data.begin() + pos, data.end(), block_.begin());
        used_ = data.size() - pos;
    }

    // The padding's size follows the bytes really absorbed; only the value written into the
    // length field is `length_bits` (normally 8 * total_bytes()).
    template <typename Compress>
    void Finish(uint64_t length_bits, std::endian field_order, Compress&& compress) {
        block_[used_++] = 0x80;
        if (used_ > kBlockSize - 8) {
            std::fill(block_.begin() + used_, block_.end(), uint8_t{0});
            compress(block_.data());
            used_ = 0;
        }
        std::fill(block_.begin() + used_, block_.end() - 8, uint8_t{0});
        for (int i = 0; i < 8; ++i) {
            const int shift = field_order == std::endian::big ? 8 * (7 - i) : 8 * i;
            block_[kBlockSize - 8 + i] = static_cast<uint8_t>(length_bits >> shift);
        }
        compress(block_.data());
        used_ = 0;
        total_bytes_ = 0;
    }

    uint64_t total_bytes() const { return total_bytes_; }

  private:
    std::array<uint8_t, kBlockSize> block_{};
    size_t used_ = 0;
    uint64_t total_bytes_ = 0;
};

}  // namespace quillo
