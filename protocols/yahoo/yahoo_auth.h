// The answer to a Yahoo login challenge. The challenge text decodes into a 4-byte key and a 16-byte
// MD5 target; a search finds the (depth, count) whose MD5 over the key reproduces the target; the
// key is scrambled by ChallengeTransform; and an HMAC-like double SHA-1 keyed with a hash of the
// password gives 20 bytes that are written as 50 characters. The password never goes out in clear.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/text/str.h"

namespace quillo {

// Which password hash keys the final digest (the numbers are the keys the answers travel under).
enum class YahooAnswerVariant : int32_t {
    kPasswordMd5 = 6,  // MD5 of the password
    kCryptMd5 = 96,    // MD5 of the password's MD5-crypt text
};

inline constexpr int32_t kYahooAnswerLength = 50;
inline constexpr int32_t kYahooDecodedLength = 20;
inline constexpr int32_t kYahooMaxMagicValues = 64;
inline constexpr int32_t kYahooMaxCount = 0xFFFE;
inline constexpr int32_t kYahooMaxDepth = 4;

using YahooKey = std::array<uint8_t, 4>;

// The bytes a challenge text stands for: up to 20, fewer when the text is too short.
struct YahooDecodedChallenge {
    std::array<uint8_t, kYahooDecodedLength> bytes{};
    int32_t length = 0;
};

// What the search found, with the key already transformed for the digest.
struct YahooSolvedChallenge {
    YahooKey key{};
    int32_t depth = 0;
    int32_t count = 0;
};

YahooDecodedChallenge DecodeYahooChallenge(StrView8 challenge);

// MD5 over key, count (low byte, high byte) and depth: the target a challenge encodes.
std::array<uint8_t, 16> YahooChallengeTarget(const YahooKey& key, int32_t depth, int32_t count);

// The key as the digest uses it: with depth 1 unchanged, otherwise run twice through
// ChallengeTransform as a little-endian number.
YahooKey TransformYahooKey(const YahooKey& key, int32_t depth, int32_t count);

// Decodes the challenge and searches count 0..65 534 and depth 0..4 for its target; nothing when
// the challenge is too short or no pair matches (the server's challenge cannot be answered).
std::optional<YahooSolvedChallenge> SolveYahooChallenge(StrView8 challenge);

// Replaces out (capacity at least 24) with the base64 text of the variant's password hash.
void YahooPasswordHash(StrView8 password, YahooAnswerVariant variant, EditStr8& out);

// Replaces out (capacity at least 50) with the answer of one variant for a solved challenge.
void YahooAnswer(const YahooSolvedChallenge& solved, StrView8 password, YahooAnswerVariant variant,
                 EditStr8& out);

// The whole computation for one variant; false (out empty) when the challenge has no answer.
bool YahooAuthResponse(StrView8 password, StrView8 challenge, YahooAnswerVariant variant,
                       EditStr8& out);

}  // namespace quillo
