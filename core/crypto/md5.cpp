#include "core/crypto/md5.h"

#include <bit>

#include "core/crypto/as_bytes.h"
#include "core/crypto/byte_order.h"
#include "core/crypto/hex.h"

namespace quillo {
namespace {

// Per-step additive constants: floor(abs(sin(i + 1)) * 2^32).
constexpr std::array<uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// Rotation amounts, four per round.
constexpr std::array<int, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

}  // namespace

Md5::Md5() { Reset(); }

void Md5::Reset() { state_ = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}; }

void Md5::Compress(const uint8_t* block) {
    std::array<uint32_t, 16> m;
    for (size_t i = 0; i < 16; ++i) {
        m[i] = byte_order::LoadLe32(block + 4 * i);
    }

    uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    for (unsigned i = 0; i < 64; ++i) {
        uint32_t f;
        unsigned g;
        switch (i / 16) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
        }
        const uint32_t rotated = std::rotl(a + f + kSine[i] + m[g], kShift[(i / 16) * 4 + i % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
}

void Md5::Update(std::span<const uint8_t> data) {
    buffer_.Absorb(data, [this](const uint8_t* block) { Compress(block); });
}

void Md5::Update(std::string_view text) { Update(AsBytes(text)); }

Md5Digest Md5::Final() {
    buffer_.Finish(buffer_.total_bytes() * 8, std::endian::little,
                   [this](const uint8_t* block) { Compress(block); });
    Md5Digest digest;
    for (size_t i = 0; i < 4; ++i) {
        byte_order::StoreLe32(digest.data() + 4 * i, state_[i]);
    }
    Reset();
    return digest;
}

Md5Digest Md5Raw(std::span<const uint8_t> data) {
    Md5 md5;
    md5.Update(data);
    return md5.Final();
}

Md5Digest Md5Raw(std::string_view text) { return Md5Raw(AsBytes(text)); }

std::string Md5Hex(std::span<const uint8_t> data) { return HexLower(Md5Raw(data)); }

std::string Md5Hex(std::string_view text) { return HexLower(Md5Raw(text)); }

}  // namespace quillo
