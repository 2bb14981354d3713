#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/crypto/block_buffer.h"

namespace quillo {

using Md5Digest = std::array<uint8_t, 16>;

// MD5 (RFC 1321), fed in pieces of any size.
class Md5 {
  public:
    Md5();

    void Update(std::span<const uint8_t> data);
    void Update(std::string_view text);

    // Returns the digest of everything fed since construction or the last Final, and starts
    // over, so the object can hash the next message.
    Md5Digest Final();

  private:
    void Reset();
    void Compress(const uint8_t* block);

    std::array<uint32_t, 4> state_{};
    BlockBuffer64 buffer_;
};

Md5Digest Md5Raw(std::span<const uint8_t> data);
Md5Digest Md5Raw(std::string_view text);

// 32 lower-case hexadecimal characters.
std::string Md5Hex(std::span<const uint8_t> data);
std::string Md5Hex(std::string_view text);

}  // namespace quillo
