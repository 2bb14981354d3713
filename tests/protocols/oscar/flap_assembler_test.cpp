/*
 * Checks how FlapAssembler turns a stream of single bytes into frames. FeedAll pushes the bytes
 * through Feed, which returns true on the byte that completes a frame, and the tests then read
 * that frame from the assembler. The header is six bytes: 0x2A, the channel, a two-byte sequence
 * and a two-byte length, high bytes first.
 */
#include "protocols/oscar/flap_assembler.h"

#include <gtest/gtest.h>

#include "oscar_test_support.h"

namespace quillo::oscar {
namespace {

using test::Bytes;

// Feeds bytes and returns how many frames completed, keeping the last one in a.
int FeedAll(FlapAssembler& a, std::string_view bytes, std::vector<std::string>* bodies = nullptr) {
    int complete = 0;
    for (char c : bytes) {
        if (a.Feed(static_cast<uint8_t>(c))) {
            ++complete;
            // Copied on completion, because after the loop the assembler holds just the last
            // frame.
            if (bodies != nullptr)
                bodies->emplace_back(a.body().Text(0, a.body().size()).value_or(""));
        }
    }
    return complete;
}

TEST(FlapAssembler, SkipsBytesBeforeTheFrameStart) {
    FlapAssembler a;
    const std::string bytes =
        Bytes({0x00, 0x2A, 0x02, 0x00, 0x07, 0x00, 0x0A}) + std::string(10, 'b');
    EXPECT_EQ(FeedAll(a, bytes), 1);
    EXPECT_EQ(a.channel(), 2);
    EXPECT_EQ(a.sequence(), 7);
    EXPECT_EQ(a.length(), 10);
    EXPECT_EQ(a.body().size(), 10u);
}

TEST(FlapAssembler, EmptyBodyIsCompleteRightAfterTheHeader) {
    FlapAssembler a;
    const std::string header = Bytes({0x2A, 0x05, 0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(FeedAll(a, header.substr(0, 5)), 0);
    EXPECT_TRUE(a.Feed(static_cast<uint8_t>(header[5])));
    EXPECT_EQ(a.channel(), 5);
    EXPECT_EQ(a.body().size(), 0u);
}

TEST(FlapAssembler, ShortChannel2BodyHasFamilyAndSubtypeZero) {
    FlapAssembler a;
    EXPECT_EQ(FeedAll(a, test::Flap(2, "\x01\x02\x03")), 1);
    // Three bytes can't hold both two-byte numbers, so family is zero as well, although 01 02 is
    // there.
    EXPECT_EQ(a.family(), 0);
    EXPECT_EQ(a.subtype(), 0);
}

TEST(FlapAssembler, KeepsLongFramesWholeAndStaysInStep) {
    FlapAssembler a;
    std::string big(9000, 'x');
    big[8999] = 'z';
    std::vector<std::string> bodies;
    // Neither byte between the frames is 0x2A, so both are skipped.
    const std::string stream = test::Flap(2, big) + Bytes({0x13, 0x37}) + test::Flap(2, "next");
    EXPECT_EQ(FeedAll(a, stream, &bodies), 2);
    ASSERT_EQ(bodies.size(), 2u);
    EXPECT_EQ(bodies[0], big);
    EXPECT_EQ(bodies[1], "next");
}

TEST(FlapAssembler, ResetDropsAHalfFrame) {
    FlapAssembler a;
    const std::string frame = test::Flap(2, "abcdef");
    // Eight bytes are the whole header and two of the six body bytes.
    FeedAll(a, frame.substr(0, 8));
    a.Reset();
    EXPECT_EQ(FeedAll(a, frame), 1);
    EXPECT_EQ(a.body().size(), 6u);
}

}  // namespace
}  // namespace quillo::oscar
