/*
 * Checks formatting into fixed-capacity buffers: what the placeholders produce, and what stays in
 * the buffer when a placeholder is unknown, an argument is missing or of the wrong kind, or the
 * room runs out.
 */
#include "core/text/str_format.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

TEST(Format, Placeholders) {
    StrBuf8<100> s;
    StrBuf8<10> word("word");
    Format(s, "%S|%s|%d|%x|%%", word, "c", -42, 255);
    EXPECT_EQ(s.Sv(), "word|c|-42|ff|%");
}

TEST(Format, NegativeHexIsSixteenDigits) {
    StrBuf8<32> s;
    Format(s, "%x", -1);
    EXPECT_EQ(s.Sv(), "ffffffffffffffff");
    // The value is widened with its sign to 64 bits first, so a 32-bit -2 still gives sixteen
    // digits.
    Format(s, "%x", int32_t{-2});
    EXPECT_EQ(s.Sv(), "fffffffffffffffe");
}

TEST(Format, UnknownPlaceholderDiffersBetweenFormatAndAppendFormat) {
    StrBuf8<32> s;
    Format(s, "%q");
    EXPECT_EQ(s.Sv(), "q");
    Format(s, "a%qb");
    EXPECT_EQ(s.Sv(), "aqb");
    s = "x";
    // AppendFormat keeps the x and stops at the unknown placeholder, so the b is lost.
    AppendFormat(s, "a%qb");
    EXPECT_EQ(s.Sv(), "xa");
}

TEST(Format, TrailingPercentEndsFormatting) {
    StrBuf8<32> s;
    Format(s, "ab%");
    EXPECT_EQ(s.Sv(), "ab");
}

TEST(Format, PiecesAreAllOrNothing) {
    StrBuf8<6> s;
    Format(s, "ab%Scd", StrView8("12345"));
    EXPECT_EQ(s.Sv(), "abcd");  // the string does not fit and is dropped whole
    // Seven digits exceed the capacity of 6, and a number is not cut short.
    Format(s, "%d", 1234567);
    EXPECT_EQ(s.Sv(), "");
    Format(s, "abcdefgh");
    EXPECT_EQ(s.Sv(), "abcdef");  // literal bytes refused one by one
}

TEST(Format, MissingOrMismatchedArgumentStops) {
    StrBuf8<32> s;
    Format(s, "a%db%S");
    EXPECT_EQ(s.Sv(), "a");
    Format(s, "a%dz", "text");
    EXPECT_EQ(s.Sv(), "a");
    Format(s, "%s!", static_cast<const char*>(nullptr));
    EXPECT_EQ(s.Sv(), "!");
}

}  // namespace
}  // namespace quillo
