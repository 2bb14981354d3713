// Known digests of MD5 and SHA-1, checked through every one-shot form.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/crypto/hex.h"
#include "core/crypto/md5.h"
#include "core/crypto/sha1.h"

namespace quillo {
namespace {

// Selects which group of functions a case calls. MD5 and SHA-1 are separate functions with no
// common interface, so the test body branches on this value.
enum class Algorithm { kMd5, kSha1 };

// One row of a digest table. The message is a std::string, which carries its own length, so it can
// hold zero bytes or a million characters. The expected text must be lower-case hex, because the
// test compares the strings exactly: 32 digits for MD5, 40 for SHA-1.
struct DigestCase {
    Algorithm algorithm;
    std::string message;
    std::string hex;
};

// Names each case by its expected result; the messages can be long.
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.hex; }

// Fixes the algorithm so that a table row gives just the message and digest. Both strings come in
// by value and are moved on, which spares a second copy of the million-character message.
DigestCase Md5Case(std::string message, std::string hex) {
    return {Algorithm::kMd5, std::move(message), std::move(hex)};
}

DigestCase Sha1Case(std::string message, std::string hex) {
    return {Algorithm::kSha1, std::move(message), std::move(hex)};
}

// The MD5 and SHA-1 tables below share this one fixture, so each group needs its own prefix to
// keep the generated test names apart.
class DigestVectorTest : public testing::TestWithParam<DigestCase> {};

TEST_P(DigestVectorTest, EveryFormGivesTheKnownDigest) {
    const DigestCase& c = GetParam();
    // Holds the same bytes in a vector to reach the overload that takes raw bytes. Copying by
    // iterators keeps embedded zeros: "a\0b" gives three elements.
    const std::vector<uint8_t> bytes(c.message.begin(), c.message.end());
    if (c.algorithm == Algorithm::kMd5) {
        EXPECT_EQ(Md5Hex(c.message), c.hex);
        EXPECT_EQ(Md5Hex(bytes), c.hex);
        // The raw form returns digest bytes, not text, so they pass through HexLower before the
        // comparison. If this check fails alone, look at the raw form or at HexLower.
        EXPECT_EQ(HexLower(Md5Raw(c.message)), c.hex);
    } else {
        EXPECT_EQ(Sha1Hex(c.message), c.hex);
        EXPECT_EQ(Sha1Hex(bytes), c.hex);
        EXPECT_EQ(HexLower(Sha1Raw(c.message)), c.hex);
    }
}

// The RFC 1321 test suite.
INSTANTIATE_TEST_SUITE_P(
    Md5Rfc1321, DigestVectorTest,
    testing::Values(
        Md5Case("", "d41d8cd98f00b204e9800998ecf8427e"),
        Md5Case("a", "0cc175b9c0f1b6a831c399e269772661"),
        Md5Case("abc", "900150983cd24fb0d6963f7d28e17f72"),
        Md5Case("message digest", "f96b697d7cb7938d525a2f31aaf161d0"),
        Md5Case("abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"),
        Md5Case("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                "d16d604df7ca152656fd5eb070dd5976"),
        Md5Case("1234567890123456789012345678901234567890123456789012345678901234567890123456"
                "7890",
                "57edf4a22be3c955ac49da2e2107b67a")));

// FIPS 180-1 appendix examples, plus the empty message.
INSTANTIATE_TEST_SUITE_P(
    Sha1Fips180, DigestVectorTest,
    testing::Values(Sha1Case("", "da39a3ee5e6b4b0d3255bfef95601890afd80709"),
                    Sha1Case("abc", "a9993e364706816aba3e25717850c26c9cd0d89d"),
                    Sha1Case("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
                             "84983e441c3bd26ebaae4aa1f95129e5e54670f1"),
                    Sha1Case(std::string(1000000, 'a'),
                             "34aa973cd4c4daa4f61eeb2bdbad27316534016f")));

// Lengths around the block and padding boundaries (55 is the longest message whose padding
// fits one block); 64 'a' also gives leading zero digits. A zero byte must not end the message.
INSTANTIATE_TEST_SUITE_P(
    Md5Boundaries, DigestVectorTest,
    testing::Values(Md5Case(std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"),
                    Md5Case(std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"),
                    Md5Case(std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"),
                    Md5Case(std::string(63, 'a'), "b06521f39153d618550606be297466d5"),
                    Md5Case(std::string(64, 'a'), "014842d480b571495a4a0363793f7367"),
                    Md5Case(std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"),
                    Md5Case(std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"),
                    Md5Case(std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"),
                    Md5Case(std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"),
                    Md5Case(std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b")));

// The lengths match the MD5 table because both hashes use 64-byte blocks and add one marker byte
// and an 8-byte length. 55 + 9 = 64 just fills one block, while 56 needs a second; 119 + 9 = 128
// fills two, while 120 needs a third. The last row passes length 3 explicitly, since a string
// built from the bare literal would end at the zero byte and hold just "a".
INSTANTIATE_TEST_SUITE_P(
    Sha1Boundaries, DigestVectorTest,
    testing::Values(Sha1Case(std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"),
                    Sha1Case(std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"),
                    Sha1Case(std::string(57, 'a'), "f08f24908d682555111be7ff6f004e78283d989a"),
                    Sha1Case(std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"),
                    Sha1Case(std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"),
                    Sha1Case(std::string(65, 'a'), "11655326c708d70319be2610e8a57d9a5b959d3b"),
                    Sha1Case(std::string(119, 'a'), "ee971065aaa017e0632a8ca6c77bb3bf8b1dfc56"),
                    Sha1Case(std::string(120, 'a'), "f34c1488385346a55709ba056ddd08280dd4c6d6"),
                    Sha1Case(std::string(128, 'a'), "ad5b3fdbcb526778c2839d2f151ea753995e26a0"),
                    Sha1Case(std::string("a\0b", 3), "4a3dec2d1f8245280855c42db0ee4239f917fdb8")));

}  // namespace
}  // namespace quillo
