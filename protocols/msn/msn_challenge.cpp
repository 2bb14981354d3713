/*
 * Mixes an MD5 digest of challenge and product key with a checksum over challenge and product id.
 * The digest supplies the checksum's factors and is afterwards XORed with its two halves.
 */
#include "protocols/msn/msn_challenge.h"

#include "core/bytes/byte_reader.h"
#include "core/crypto/hex.h"
#include "core/crypto/md5.h"

namespace quillo::msn {

std::string ChallengeAnswer(std::string_view challenge, const ChallengeKeys& keys) {
    Md5 md5;
    md5.Update(challenge);
    md5.Update(keys.product_key);
    Md5Digest digest = md5.Final();

    const uint64_t p = keys.modulus;
    const ByteReader d(digest.data(), digest.size());
    uint64_t h[4];
    for (int i = 0; i < 4; ++i) h[i] = *d.U32Le(4 * static_cast<size_t>(i)) & keys.modulus;

    std::string s(challenge);
    s += keys.product_id;
    // Pads to whole 8-byte blocks: 36 characters gain four zeros, 40 gain none.
    s.append((8 - s.size() % 8) % 8, '0');
    const ByteReader w(s);

    uint64_t high = 0;
    uint64_t low = 0;
    for (size_t i = 0; i + 8 <= s.size(); i += 8) {
        uint64_t t = (uint64_t{*w.U32Le(i)} * keys.multiplier) % p;
        t += high;
        // With the default modulus, t and high stay below 2^31 before they are added, so this
        // product fits into 64 bits.
        t = (t * h[0] + h[1]) % p;
        high = (uint64_t{*w.U32Le(i + 4)} + t) % p;
        high = (high * h[2] + h[3]) % p;
        low += high + t;
    }
    high = (high + h[1]) % p;
    low = (low + h[3]) % p;

    for (int i = 0; i < 4; ++i) {
        const uint32_t x = static_cast<uint32_t>(i % 2 == 0 ? high : low);
        for (int b = 0; b < 4; ++b)
            digest[4 * static_cast<size_t>(i) + static_cast<size_t>(b)] ^=
                static_cast<uint8_t>(x >> (8 * b));
    }
    return HexLower(digest);
}

}  // namespace quillo::msn
