#include "core/crypto/sha1.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/crypto/hex.h"

namespace quillo {
namespace {

TEST(Sha1Test, MillionAFedInThousandPieces) {
    const std::string piece(1000, 'a');
    Sha1 sha1;
    for (int i = 0; i < 1000; ++i) {
        sha1.Update(piece);
    }
    EXPECT_EQ(HexLower(sha1.Final()), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Expected values below come from a separate SHA-1 model that writes a chosen number into
// the padding's length field (the model agrees with standard SHA-1 for the true length).
class Sha1LengthOverrideTest : public testing::Test {
  protected:
    // The shape the Yahoo login hashes: a 64-byte pad followed by a 4-byte key.
    static std::vector<uint8_t> PadAndKey() {
        std::vector<uint8_t> bytes(68);
        for (size_t i = 0; i < 64; ++i) {
            bytes[i] = static_cast<uint8_t>(0x36 ^ i);
        }
        for (size_t i = 64; i < 68; ++i) {
            bytes[i] = static_cast<uint8_t>(i - 63);  // key bytes 1, 2, 3, 4
        }
        return bytes;
    }
};

TEST_F(Sha1LengthOverrideTest, TrueLengthGivesStandardDigest) {
    for (size_t n : {0, 3, 55, 56, 63, 64, 68, 119, 200}) {
        const std::string message(n, 'q');
        EXPECT_EQ(Sha1Hex(message, 8 * n), Sha1Hex(message)) << "length " << n;
    }
}

TEST_F(Sha1LengthOverrideTest, YahooLengthOneBitShort) {
    const std::vector<uint8_t> message = PadAndKey();
    EXPECT_EQ(Sha1Hex(message), "9964f73bd4f131408647f984471f75fa2530b89f");
    EXPECT_EQ(Sha1Hex(message, 543), "825ec41c99b3071f4fe2d6fde07c937fd5e9b940");

    // Fed in pieces as the login does (pad, then key), and the next message is normal again.
    Sha1 sha1;
    sha1.Update(std::span(message).first(64));
    sha1.Update(std::span(message).subspan(64));
    EXPECT_EQ(HexLower(sha1.Final(543)), "825ec41c99b3071f4fe2d6fde07c937fd5e9b940");
    sha1.Update(message);
    EXPECT_EQ(HexLower(sha1.Final()), "9964f73bd4f131408647f984471f75fa2530b89f");
}

TEST_F(Sha1LengthOverrideTest, OnlyTheLengthFieldChanges) {
    // Every byte of the 64-bit field is written, most significant first.
    EXPECT_EQ(Sha1Hex("abc", 0x0123456789abcdefULL), "9170ac09e9dffd9d7af471042364065349796f21");
    // A 55-byte message still pads to one block however small the written length.
    EXPECT_EQ(Sha1Hex(std::string(55, 'a'), 0), "c33481a43cf12e1f7aca84e599aa98608b134f1a");
}

}  // namespace
}  // namespace quillo
