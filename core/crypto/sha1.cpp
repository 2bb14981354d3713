#include "core/crypto/sha1.h"

#include <bit>

#include "core/crypto/as_bytes.h"
#include "core/crypto/byte_order.h"
#include "core/crypto/hex.h"

namespace quillo {

Sha1::Sha1() { Reset(); }

void Sha1::Reset() { state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}; }

void Sha1::Compress(const uint8_t* block) {
    std::array<uint32_t, 80> w;
    for (size_t i = 0; i < 16; ++i) {
        w[i] = byte_order::LoadBe32(block + 4 * i);
    }
    for (size_t i = 16; i < 80; ++i) {
        w[i] = std::rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }

    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (size_t i = 0; i < 80; ++i) {
        uint32_t f, k;
        switch (i / 20) {
            case 0:
                f = (b & c) | (~b & d);
                k = 0x5a827999;
                break;
            case 1:
                f = b ^ c ^ d;
                k = 0x6ed9eba1;
                break;
            case 2:
                f = (b & c) | (b & d) | (c & d);
                k = 0x8f1bbcdc;
                break;
            default:
                f = b ^ c ^ d;
                k = 0xca62c1d6;
                break;
        }
        const uint32_t t = std::rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = std::rotl(b, 30);
        b = a;
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void Sha1::Update(std::span<const uint8_t> data) {
    buffer_.Absorb(data, [this](const uint8_t* block) { Compress(block); });
}

void Sha1::Update(std::string_view text) { Update(AsBytes(text)); }

Sha1Digest Sha1::Final(std::optional<uint64_t> length_bits_override) {
    const uint64_t length_bits = length_bits_override.value_or(buffer_.total_bytes() * 8);
    buffer_.Finish(length_bits, std::endian::big,
                   [this](const uint8_t* block) { Compress(block); });
    Sha1Digest digest;
    for (size_t i = 0; i < 5; ++i) {
        byte_order::StoreBe32(digest.data() + 4 * i, state_[i]);
    }
    Reset();
    return digest;
}

Sha1Digest Sha1Raw(std::span<const uint8_t> data, std::optional<uint64_t> length_bits_override) {
    Sha1 sha1;
    sha1.Update(data);
    return sha1.Final(length_bits_override);
}

Sha1Digest Sha1Raw(std::string_view text, std::optional<uint64_t> length_bits_override) {
    return Sha1Raw(AsBytes(text), length_bits_override);
}

std::string Sha1Hex(std::span<const uint8_t> data, std::optional<uint64_t> length_bits_override) {
    return HexLower(Sha1Raw(data, length_bits_override));
}

std::string Sha1Hex(std::string_view text, std::optional<uint64_t> length_bits_override) {
    return HexLower(Sha1Raw(text, length_bits_override));
}

}  // namespace quillo
