// Feeding a hash in pieces must give the one-shot digest wherever the pieces are cut.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "core/crypto/md5.h"
#include "core/crypto/sha1.h"

namespace quillo {
namespace {

// Pairs a streaming hash with its one-shot function under common names, so the typed tests can be
// written once. Another hash needs a struct of this shape and an entry in HashKinds.
struct Md5Kind {
    using Hash = Md5;
    static Md5Digest OneShot(std::span<const uint8_t> data) { return Md5Raw(data); }
};

struct Sha1Kind {
    using Hash = Sha1;
    static Sha1Digest OneShot(std::span<const uint8_t> data) { return Sha1Raw(data); }
};

template <typename Kind>
class IncrementalHashTest : public testing::Test {
  protected:
    using Hash = typename Kind::Hash;

    // Three blocks and a bit, so cuts land before, on and after every block edge.
    static std::vector<uint8_t> Message() {
        // 200 = 3 * 64 + 8, which leaves a partial block of 8 bytes at the end.
        std::vector<uint8_t> bytes(200);
        for (size_t i = 0; i < bytes.size(); ++i) {
            // Because 37 is odd, the values repeat only after 256 steps, so no two of the 200
            // bytes are equal and a lost or swapped byte changes the input. For i = 7, 270 wraps
            // to 14.
            bytes[i] = static_cast<uint8_t>(i * 37 + 11);
        }
        return bytes;
    }
};

using HashKinds = testing::Types<Md5Kind, Sha1Kind>;
TYPED_TEST_SUITE(IncrementalHashTest, HashKinds);

TYPED_TEST(IncrementalHashTest, TwoPiecesCutAnywhere) {
    const std::vector<uint8_t> message = this->Message();
    const auto expected = TypeParam::OneShot(message);
    // Both ends are included: a cut at 0 or at 200 makes one of the two pieces empty, and an empty
    // update must change nothing.
    for (size_t cut = 0; cut <= message.size(); ++cut) {
        typename TestFixture::Hash hash;
        hash.Update(std::span(message).first(cut));
        hash.Update(std::span(message).subspan(cut));
        EXPECT_EQ(hash.Final(), expected) << "cut at " << cut;
    }
}

TYPED_TEST(IncrementalHashTest, EqualPiecesOfAwkwardSizes) {
    const std::vector<uint8_t> message = this->Message();
    const auto expected = TypeParam::OneShot(message);
    for (size_t piece : {1, 3, 7, 55, 56, 63, 64, 65, 127, 128, 129}) {
        typename TestFixture::Hash hash;
        for (size_t pos = 0; pos < message.size(); pos += piece) {
            // The last piece is trimmed to what remains: with pieces of 7, 28 of them cover 196
            // bytes and the last has 4.
            hash.Update(std::span(message).subspan(pos, std::min(piece, message.size() - pos)));
        }
        EXPECT_EQ(hash.Final(), expected) << "pieces of " << piece;
    }
}

TYPED_TEST(IncrementalHashTest, FinalStartsOver) {
    const std::vector<uint8_t> message = this->Message();
    typename TestFixture::Hash hash;
    hash.Update(std::span(message).first(70));  // leaves a partial block behind
    hash.Final();
    hash.Update(message);
    EXPECT_EQ(hash.Final(), TypeParam::OneShot(message));
    // The preceding Final has reset the hash again, so calling it without an update gives the
    // digest of an empty message.
    EXPECT_EQ(hash.Final(), TypeParam::OneShot({}));
}

}  // namespace
}  // namespace quillo
