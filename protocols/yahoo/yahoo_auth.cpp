/*
 * Computes the answer to a login challenge. Decoding yields 20 bytes: a 4-byte key, then the MD5
 * target that the search over count and depth must reproduce. The pair found drives the key's
 * transformation, and two chained SHA-1 runs mix that key with the password's hash before the
 * digest is spelled out as text. The functions share no state; each stage passes its result on by
 * value or through the caller's buffer.
 */
#include "protocols/yahoo/yahoo_auth.h"

#include <string>

#include "core/crypto/as_bytes.h"
#include "core/crypto/md5.h"
#include "core/crypto/md5_crypt.h"
#include "core/crypto/sha1.h"
#include "protocols/yahoo/challenge_transform.h"
#include "protocols/yahoo/yahoo_base64.h"
#include "protocols/yahoo/ymsg_login_tables.h"

namespace quillo {
namespace {

using namespace ymsg_login;

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A character outside its alphabet counts as index 0: the server never sends one, and any
// fixed choice keeps the decoding inside its bounds.
uint32_t IndexIn(StrView8 alphabet, char c) {
    const int32_t i = alphabet.FindChar(c);
    return i < 0 ? 0u : static_cast<uint32_t>(i);
}

constexpr int kHmacBlock = 64;
constexpr uint8_t kInnerPad = 0x36;
constexpr uint8_t kOuterPad = 0x5C;
// The first digest of depths 3 and 4 writes one bit less than the 68 bytes it hashes.
constexpr uint64_t kShortenedLengthBits = 8 * (kHmacBlock + 4) - 1;

// Builds one HMAC key block: the text XORed with the pad byte. Positions past the text keep the
// plain pad byte, as if the key had been filled up with zeros.
std::array<uint8_t, kHmacBlock> Pad(StrView8 hash_text, uint8_t pad) {
    std::array<uint8_t, kHmacBlock> block;
    block.fill(pad);
    for (int32_t i = 0; i < hash_text.Length() && i < kHmacBlock; ++i)
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(hash_text.Data()[i]) ^ pad;
    return block;
}

}  // namespace

YahooDecodedChallenge DecodeYahooChallenge(StrView8 challenge) {
    std::array<uint32_t, kYahooMaxMagicValues> magic{};
    int32_t n = 0;
    uint32_t prefix = 0;
    for (int32_t i = 0; i < challenge.Length(); ++i) {
        const char c = challenge.Data()[i];
        if (c == '(' || c == ')') continue;
        if (IsAsciiLetterOrDigit(c)) {
            // A letter or digit yields no value itself; it sets the high part for the operators
            // after it, until the next one replaces it. Index 5 followed by an operator of index 3
            // gives 40 | 3 = 43.
            prefix = IndexIn(kChallengeAlphabet, c) * 8;
            continue;
        }
        if (n == kYahooMaxMagicValues) break;
        magic[static_cast<size_t>(n++)] = IndexIn(kOperatorAlphabet, c) | prefix;
    }
    // Backward mixing: each step reads the neighbour below before it is mixed itself.
    for (int32_t x = n - 1; x >= 1; --x) {
        const size_t i = static_cast<size_t>(x);
        // Going upwards instead would feed already mixed neighbours into the product. The masks
        // keep each mixed value within 0..255, which the length classes below rely on. The first
        // value has no neighbour and only serves to mix the second.
        magic[i] = ((magic[i - 1] * kMixingMultiplier) & 0xFF) ^ (magic[i] & 0xFF);
    }
    YahooDecodedChallenge out;
    int32_t x = 1;
    // Decoding starts at the second value and needs one more behind the current one, so the
    // two-value form can read x + 1 unchecked. With fewer than three values nothing is decoded.
    while (out.length < kYahooDecodedLength && x + 1 < n) {
        const uint32_t v = magic[static_cast<size_t>(x)];
        uint32_t value;
        // The value's range tells how many values form one number, in the manner of UTF-8. For
        // example 0xC5, 0x41 gives 5 * 64 + 1 = 321, stored as the bytes 0x01, 0x41.
        if (v < 0x80) {
            value = v;
            x += 1;
        } else if (v < 0xE0) {
            value = (v & 0x1F) * 64 + (magic[static_cast<size_t>(x) + 1] & 0x3F);
            x += 2;
        } else {
            if (x + 2 >= n) break;  // the third value is missing: the text ends here
            value = ((v & 0x0F) * 64 + (magic[static_cast<size_t>(x) + 1] & 0x3F)) * 64 +
                    (magic[static_cast<size_t>(x) + 2] & 0x3F);
            x += 3;
        }
        // Each number adds two bytes, so the length stays even and reaches 20 exactly without
        // running past the array.
        out.bytes[static_cast<size_t>(out.length++)] = static_cast<uint8_t>((value >> 8) & 0xFF);
        out.bytes[static_cast<size_t>(out.length++)] = static_cast<uint8_t>(value & 0xFF);
    }
    return out;
}

std::array<uint8_t, 16> YahooChallengeTarget(const YahooKey& key, int32_t depth, int32_t count) {
    const uint8_t message[7] = {key[0],
                                key[1],
                                key[2],
                                key[3],
                                static_cast<uint8_t>(count & 0xFF),
                                static_cast<uint8_t>((count >> 8) & 0xFF),
                                static_cast<uint8_t>(depth)};
    return Md5Raw(std::span<const uint8_t>(message));
}

YahooKey TransformYahooKey(const YahooKey& key, int32_t depth, int32_t count) {
    if (depth == 1) return key;
    uint32_t k =
        uint32_t{key[0]} | uint32_t{key[1]} << 8 | uint32_t{key[2]} << 16 | uint32_t{key[3]} << 24;
    // Two runs are not one run of double count: the second picks its first entry by modulo again,
    // without the hash and multiplication between chained steps.
    k = ChallengeTransform(ChallengeTransform(k, kChallengeDivisor, depth, count),
                           kChallengeDivisor, depth, count);
    return {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16),
            static_cast<uint8_t>(k >> 24)};
}

std::optional<YahooSolvedChallenge> SolveYahooChallenge(StrView8 challenge) {
    const YahooDecodedChallenge decoded = DecodeYahooChallenge(challenge);
    // A shorter target can never equal a 16-byte digest.
    if (decoded.length < kYahooDecodedLength) return std::nullopt;
    const YahooKey key = {decoded.bytes[0], decoded.bytes[1], decoded.bytes[2], decoded.bytes[3]};
    std::array<uint8_t, 16> target;
    std::copy(decoded.bytes.begin() + 4, decoded.bytes.end(), target.begin());
    // The worst case is 65,535 * 5 = 327,675 MD5 computations. The first match wins, lowest count
    // first, and only then is the key transformed. To answer in both variants, solve once and call
    // YahooAnswer twice; YahooAuthResponse repeats the search on every call.
    for (int32_t count = 0; count <= kYahooMaxCount; ++count) {
        for (int32_t depth = 0; depth <= kYahooMaxDepth; ++depth) {
            if (YahooChallengeTarget(key, depth, count) == target)
                return YahooSolvedChallenge{TransformYahooKey(key, depth, count), depth, count};
        }
    }
    return std::nullopt;
}

void YahooPasswordHash(StrView8 password, YahooAnswerVariant variant, EditStr8& out) {
    Md5Digest digest;
    if (variant == YahooAnswerVariant::kCryptMd5) {
        digest = Md5Raw(Md5Crypt(password.Sv(), kCryptSalt.Sv()));
    } else {
        digest = Md5Raw(AsBytes(password.Sv()));
    }
    YahooBase64(digest, out);
}

void YahooAnswer(const YahooSolvedChallenge& solved, StrView8 password, YahooAnswerVariant variant,
                 EditStr8& out) {
    // Holds exactly the base64 text of a 16-byte digest, 24 characters with padding.
    StrBuf8<24> hash_text;
    YahooPasswordHash(password, variant, hash_text);

    Sha1 sha;
    sha.Update(Pad(hash_text, kInnerPad));
    sha.Update(solved.key);
    // Depths 3 and 4 state 543 bits instead of 544, which changes the digest although the hashed
    // bytes are the same. The object is used again below, so this relies on Final leaving it ready
    // for a new message.
    const Sha1Digest inner =
        sha.Final(solved.depth > 2 ? std::optional<uint64_t>(kShortenedLengthBits) : std::nullopt);
    sha.Update(Pad(hash_text, kOuterPad));
    sha.Update(inner);
    const Sha1Digest outer = sha.Final();

    out.Zero();
    // Each pair of digest bytes becomes five characters, ten pairs making 50. The 16 bits split
    // into 5, 5, 5 and 1: 0xAB, 0xCD gives the indexes 21, 15, 6 and 1, with '=' after the first
    // character.
    for (size_t i = 0; i < 10; ++i) {
        const uint32_t a = outer[2 * i];
        const uint32_t v = a << 8 | outer[2 * i + 1];
        out.AppendChar(kAnswerAlphabet1.CharAt(static_cast<int32_t>(a >> 3)));
        out.AppendChar('=');
        out.AppendChar(kAnswerAlphabet2.CharAt(static_cast<int32_t>((v >> 6) & 31)));
        out.AppendChar(kAnswerAlphabet2.CharAt(static_cast<int32_t>((v >> 1) & 31)));
        out.AppendChar(kAnswerDelimiters.CharAt(static_cast<int32_t>(v & 1)));
    }
}

bool YahooAuthResponse(StrView8 password, StrView8 challenge, YahooAnswerVariant variant,
                       EditStr8& out) {
    // Cleared before the search, so a failed challenge leaves no earlier answer behind.
    out.Zero();
    const std::optional<YahooSolvedChallenge> solved = SolveYahooChallenge(challenge);
    if (!solved) return false;
    YahooAnswer(*solved, password, variant, out);
    return true;
}

}  // namespace quillo
