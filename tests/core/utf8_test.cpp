#include "core/text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo {
namespace {

struct EncodeCase {
    std::u16string wide;
    std::string utf8;
};

class Utf8Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Utf8Encode, EachUnitOnItsOwn) {
    StrBuf8<64> out;
    EXPECT_EQ(Utf8FromWide(GetParam().wide, out), static_cast<int32_t>(GetParam().utf8.size()));
    EXPECT_EQ(out.ToStd(), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Encode,
    testing::Values(EncodeCase{u"A", "A"}, EncodeCase{u"\u00E9", "\xC3\xA9"},
                    EncodeCase{u"\u20AC", "\xE2\x82\xAC"}, EncodeCase{u"\u9000", "\xE9\x80\x80"},
                    EncodeCase{u"\u07FF\u0800", "\xDF\xBF\xE0\xA0\x80"},
                    // a surrogate pair is not combined: each half becomes three bytes
                    EncodeCase{u"\xD83D\xDE00", "\xED\xA0\xBD\xED\xB8\x80"}));

TEST(Utf8Encode, UnitThatDoesNotFitUsesOneByteOfRoom) {
    StrBuf8<4> out;
    // 'a' (1), then U+20AC needs 3 of the 3 left: fits. Then nothing is left.
    EXPECT_EQ(Utf8FromWide(u"a\u20ACb", out), 4);
    EXPECT_EQ(out.Sv(), "a\xE2\x82\xAC");
    // 'a' 'b' (2 left), U+20AC does not fit and costs one, 'c' fits in the last byte.
    EXPECT_EQ(Utf8FromWide(u"ab\u20ACcd", out), 3);
    EXPECT_EQ(out.Sv(), "abc");
}

struct DecodeCase {
    std::string utf8;
    std::u16string wide;
};

class Utf8Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Utf8Decode, InvalidLeadBytesAreSkipped) {
    StrBuf16<64> out;
    WideFromUtf8(GetParam().utf8, out);
    EXPECT_EQ(out.ToStd(), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decode,
    testing::Values(DecodeCase{"\xC3\x28", u"("}, DecodeCase{"\x41\xC3\xA9\x42", u"A\u00E9B"},
                    DecodeCase{"\xE2\x82\xAC", u"\u20AC"},
                    DecodeCase{"\xC0\xAF", u""},  // overlong '/' rejected, continuation skipped
                    DecodeCase{"\xE0\x80\xAFx", u"x"},  // overlong three-byte form
                    DecodeCase{"\xE2\x82", u""},        // truncated at the end of the input
                    DecodeCase{"\x80\xBFz", u"z"},      // stray continuation bytes
                    DecodeCase{"\xF0\x9F\x98\x80",
                               u"\xF600"},  // above U+FFFF keeps its low 16 bits
                    DecodeCase{"\xFE\xFF!", u"!"}));

TEST(Utf8Decode, StopsAtDestinationCapacity) {
    StrBuf16<2> out;
    EXPECT_EQ(WideFromUtf8("abc", out), 2);
    EXPECT_EQ(out.ToStd(), u"ab");
}

TEST(Utf8, RoundTripOfBasicPlane) {
    std::u16string all;
    for (char32_t c = 1; c < 0xD800; c += 7) all.push_back(static_cast<char16_t>(c));
    HeapStr8 utf8 = HeapStr8::New(static_cast<int32_t>(all.size()) * 3);
    Utf8FromWide(all, utf8);
    HeapStr16 back = HeapStr16::New(static_cast<int32_t>(all.size()));
    WideFromUtf8(utf8, back);
    EXPECT_EQ(back.ToStd(), all);
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

TEST(Utf16FromUtf8, SurrogatePairsForCharactersAboveTheBasicPlane) {
    StrBuf16<8> out;
    EXPECT_EQ(AppendUtf16FromUtf8("a\xF0\x9F\x98\x80"
                                  "b",
                                  out),
              4);
    EXPECT_EQ(out.ToStd(), u"a\U0001F600b");
    StrBuf16<2> tight;
    tight.AppendChar(u'x');
    EXPECT_EQ(AppendUtf16FromUtf8("\xF0\x9F\x98\x80", tight),
              0);  // the pair does not fit: dropped whole
    EXPECT_EQ(tight.ToStd(), u"x");
    StrBuf16<8> bad;
    AppendUtf16FromUtf8("\xC3\x28\xF4\x90\x80\x80z", bad);  // invalid lead, above U+10FFFF
    EXPECT_EQ(bad.ToStd(), u"(z");
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

TEST(Utf8FromUtf16, PairsBecomeOneSequenceAndLoneHalvesAreReplaced) {
    StrBuf8<32> out;
    AppendUtf8FromUtf16(u"a\U0001F600\u00E9", out);
    EXPECT_EQ(out.Sv(), "a\xF0\x9F\x98\x80\xC3\xA9");
    StrBuf8<32> lone;
    AppendUtf8FromUtf16(std::u16string_view(u"\xD800x\xDC00", 3), lone);
    EXPECT_EQ(lone.Sv(), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    StrBuf8<4> tight("ab");
    EXPECT_EQ(AppendUtf8FromUtf16(u"\u20AC", tight),
              0);  // three bytes do not fit in two: dropped whole
    EXPECT_EQ(tight.Sv(), "ab");
    // Round trip through the parser-side decoder.
    StrBuf16<8> back;
    AppendUtf16FromUtf8(out, back);
    EXPECT_EQ(back.ToStd(), u"a\U0001F600\u00E9");
}

}  // namespace
}  // namespace quillo
