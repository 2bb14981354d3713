/*
 * Checks that bytes become lower-case hex in order, two digits each, and that empty input gives
 * empty text.
 */
#include "core/crypto/hex.h"

#include <gtest/gtest.h>

#include <array>

namespace quillo {
namespace {

TEST(HexLowerTest, TwoLowerCaseDigitsPerByteWithLeadingZeros) {
    const std::array<uint8_t, 6> bytes = {0x00, 0x01, 0x0f, 0xa0, 0xab, 0xff};
    EXPECT_EQ(HexLower(bytes), "00010fa0abff");
    EXPECT_EQ(HexLower({}), "");
}

}  // namespace
}  // namespace quillo
