#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/crypto/block_buffer.h"

namespace quillo {

using Sha1Digest = std::array<uint8_t, 20>;

// SHA-1 (FIPS 180-1), fed in pieces of any size.
class Sha1 {
  public:
    Sha1();

    void Update(std::span<const uint8_t> data);
    void Update(std::string_view text);

    // Returns the digest of everything fed since construction or the last Final, and starts
    // over. `length_bits_override`, when given, is the number written into the padding's
    // 64-bit length field instead of the real bit count; the padding bytes themselves (0x80,
    // zeros) still follow the real length. The Yahoo login needs this (543 for a 68-byte
    // message); everyone else leaves it empty.
    Sha1Digest Final(std::optional<uint64_t> length_bits_override = std::nullopt);

  private:
    void Reset();
    void Compress(const uint8_t* block);

    std::array<uint32_t, 5> state_{};
    BlockBuffer64 buffer_;
};

Sha1Digest Sha1Raw(std::span<const uint8_t> data,
                   std::optional<uint64_t> length_bits_override = std::nullopt);
Sha1Digest Sha1Raw(std::string_view text,
                   std::optional<uint64_t> length_bits_override = std::nullopt);

// 40 lower-case hexadecimal characters.
std::string Sha1Hex(std::span<const uint8_t> data,
                    std::optional<uint64_t> length_bits_override = std::nullopt);
std::string Sha1Hex(std::string_view text,
                    std::optional<uint64_t> length_bits_override = std::nullopt);

}  // namespace quillo
