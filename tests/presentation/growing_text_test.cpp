/*
 * Checks the growth rule of the text buffer, appending the buffer to itself, and shortening
 * without giving up memory.
 */
#include "presentation/growing_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::Str;

TEST(GrowingText16, GrowsGeometricallySoAppendingIsLinear) {
    GrowingText16 text;
    int32_t capacity = text.Capacity();
    int growths = 0;
    for (int i = 0; i < 200000; ++i) {
        ASSERT_TRUE(text.AppendChar(static_cast<char16_t>(u'a' + i % 26)));
        // A changed capacity marks a reallocation. Twelve doublings take 64 to 262144, enough for
        // 200000 characters, so the limit of 14 leaves little slack, while growth by a fixed step
        // would exceed it.
        if (text.Capacity() != capacity) {
            ++growths;
            capacity = text.Capacity();
        }
    }
    EXPECT_EQ(text.Length(), 200000);
    EXPECT_LE(growths, 14);  // 64 doubled up to 200 000
    EXPECT_EQ(text.View().CharAt(199999), u'a' + 199999 % 26);
}

TEST(GrowingText16, AppendsAViewOfItselfAcrossAGrowth) {
    GrowingText16 text;
    ASSERT_TRUE(text.Append(u"abc"));
    // Three characters doubled six times make 192. Going from 48 to 96 passes a capacity of 64, so
    // the source must be copied before its old block is released.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(text.Append(text.View()));
    std::u16string expected = u"abc";
    for (int i = 0; i < 6; ++i) expected += expected;
    EXPECT_EQ(Str(text), expected);
}

TEST(GrowingText16, TruncateAndClearKeepTheBlock) {
    GrowingText16 text;
    ASSERT_TRUE(text.Append(u"hello world"));
    const int32_t capacity = text.Capacity();
    text.Truncate(5);
    EXPECT_EQ(Str(text), u"hello");
    text.Truncate(50);  // longer than the text: ignored
    text.Truncate(-1);
    EXPECT_EQ(Str(text), u"hello");
    text.Clear();
    EXPECT_TRUE(text.IsEmpty());
    // An unchanged capacity lets a cleared buffer be filled again without a new allocation.
    EXPECT_EQ(text.Capacity(), capacity);
}

}  // namespace
}  // namespace quillo
