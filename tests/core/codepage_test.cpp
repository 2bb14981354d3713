/*
 * Checks conversion between code-page bytes and UTF-16 in buffers of fixed size. Output that does
 * not fit is cut, and the returned count is what was written, not what was needed. Bad input does
 * not end a conversion: undecodable bytes become U+FFFD and unmappable characters become "?".
 */
#include "core/text/codepage.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillo {
namespace {

// One case is run in both directions, so bytes and wide must be exact inverses; a lossy conversion
// needs a test of its own.
struct CodePageCase {
    int code_page;
    std::string bytes;
    std::u16string wide;
};

class CodePageRoundTrip : public testing::TestWithParam<CodePageCase> {};

TEST_P(CodePageRoundTrip, BothDirections) {
    const auto& c = GetParam();
    StrBuf16<64> wide;
    WideFromCodePage(c.bytes, wide, c.code_page);
    EXPECT_EQ(wide.ToStd(), c.wide);
    StrBuf8<64> bytes;
    CodePageFromWide(c.wide, bytes, c.code_page);
    EXPECT_EQ(bytes.ToStd(), c.bytes);
}

// In page 932 two bytes make one character, 93 FA giving U+65E5; the cases for the other pages use
// one byte per character.
INSTANTIATE_TEST_SUITE_P(Cases, CodePageRoundTrip,
                         testing::Values(CodePageCase{1251, "\xCF\xF0\xE8\xE2\xE5\xF2",
                                                      u"\u041F\u0440\u0438\u0432\u0435\u0442"},
                                         CodePageCase{1252, "caf\xE9 \x80", u"caf\u00E9 \u20AC"},
                                         CodePageCase{437, "\x82\xB0", u"\u00E9\u2591"},
                                         CodePageCase{932, "\x93\xFA\x96\x7B", u"\u65E5\u672C"},
                                         CodePageCase{20866, "\xF0\xD2\xC9",
                                                      u"\u041F\u0440\u0438"}));

TEST(CodePage, UnknownPageFallsBackToSystemAnsi) {
    StrBuf16<8> wide;
    WideFromCodePage("\xE9", wide, 12345);
    EXPECT_EQ(wide.ToStd(), u"\u00E9");  // read as 1252
    WideFromCodePage("\xE9", wide, 0);
    EXPECT_EQ(wide.ToStd(), u"\u00E9");
}

TEST(CodePage, UnmappableCharactersBecomeDefaultCharacter) {
    StrBuf8<8> bytes;
    // Neither the Chinese character nor the lone surrogate exists in 1252, and each gives one "?"
    // while the "b" between them is kept.
    CodePageFromWide(u"a\u4E2Db\xD800", bytes, 1252);
    EXPECT_EQ(bytes.Sv(), "a?b?");
}

TEST(CodePage, InvalidBytesAreMarkedAndDecodingGoesOn) {
    StrBuf16<8> wide;
    WideFromCodePage("a\x81z", wide, 1252);  // 0x81 has no character in 1252
    EXPECT_EQ(wide.ToStd(), u"a\uFFFDz");
    // The same buffer is used again, and the old "z" must be gone: a conversion replaces what the
    // buffer held.
    WideFromCodePage("a\x81", wide, 932);  // a lead byte cut off at the end
    EXPECT_EQ(wide.ToStd(), u"a\uFFFD");
}

TEST(CodePage, OutputIsCutAtCapacity) {
    StrBuf16<3> wide;
    EXPECT_EQ(WideFromCodePage("abcdef", wide, 1252), 3);
    StrBuf8<2> bytes;
    // The first character takes both bytes, so the second is dropped whole.
    EXPECT_EQ(CodePageFromWide(u"\u65E5\u672C", bytes, 932), 2);
}

// The buffer is exactly full when the invalid byte or character comes: the marker no longer
// fits. The buffers live on the heap with nothing after them, so that a write past them is seen.
TEST(CodePage, MarkerAfterAFullBufferWritesNothingPastIt) {
    // In the third input 93 FA is a single character, so "abc" and it fill the four units before
    // FF arrives. The fourth byte tells the inputs apart: "d" selects 1252, otherwise 932 is used.
    for (const char* bytes : {"abcd\x81", "abcd\x81z", "abc\x93\xFA\xFF"}) {
        SCOPED_TRACE(bytes);
        const auto wide = std::make_unique<StrBuf16<4>>();
        EXPECT_EQ(
            WideFromCodePage(StrView8::FromCString(bytes), *wide, bytes[3] == 'd' ? 1252 : 932), 4);
    }
    for (int code_page : {1252, 932, 950}) {
        SCOPED_TRACE(code_page);
        const auto narrow = std::make_unique<StrBuf8<8>>();
        // Eight letters fill the buffer before the lone surrogate. The count must stay at 8, with
        // neither a marker nor the "z" added.
        EXPECT_EQ(CodePageFromWide(u"abcdefgh\xD800z", *narrow, code_page), 8);
        EXPECT_EQ(CodePageFromWide(u"abcdefgh\u0100z", *narrow, code_page), 8);
    }
}

TEST(CodePage, TableNamesPagesThisSystemConverts) {
    for (int cp :
         {437, 866, 932, 936, 949, 950, 1250, 1251, 1252, 1257, 20127, 20866, 21866, 28591, 28599})
        EXPECT_TRUE(IsCodePageSupported(cp)) << cp;
    EXPECT_FALSE(IsCodePageSupported(710));
    EXPECT_FALSE(IsCodePageSupported(29001));
}

}  // namespace
}  // namespace quillo
