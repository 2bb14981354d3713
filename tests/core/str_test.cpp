#include "core/text/str.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo {
namespace {

TEST(StrBuf, AssignTruncatesToCapacity) {
    StrBuf8<35> s;
    const std::string forty(40, 'x');
    s.Assign(forty);
    EXPECT_EQ(s.Length(), 35);
    EXPECT_EQ(s.Sv(), forty.substr(0, 35));
}

TEST(StrBuf, AppendIsAllOrNothing) {
    StrBuf8<10> s("123456");
    EXPECT_FALSE(s.Append("abcde"));  // 5 characters, 4 free
    EXPECT_EQ(s.Sv(), "123456");
    EXPECT_TRUE(s.Append("abcd"));
    EXPECT_EQ(s.Sv(), "123456abcd");
    EXPECT_FALSE(s.AppendChar('z'));  // full
    EXPECT_EQ(s.Sv(), "123456abcd");
}

TEST(StrBuf, NegativeCountsAndNullPointersAreRefused) {
    StrBuf8<8> s("abc");
    // A negative count makes Assign do nothing, so the old text stays; SetLength likewise ignores
    // a negative length but clamps a large one to the capacity.
    s.Assign("xyz", -1);
    EXPECT_EQ(s.Sv(), "abc");
    EXPECT_FALSE(s.Append("xyz", -2));
    EXPECT_FALSE(s.Append(nullptr, 3));
    s.SetLength(-5);
    EXPECT_EQ(s.Length(), 3);
    s.SetLength(100);
    EXPECT_EQ(s.Length(), 8);
}

TEST(StrBuf, CopyOwnsItsOwnBuffer) {
    StrBuf8<8> a("abc");
    StrBuf8<8> b(a);
    // Changing the copy must not reach the source, which would happen if the copied object still
    // pointed at the source's buffer.
    b.Append("d");
    EXPECT_EQ(a.Sv(), "abc");
    EXPECT_EQ(b.Sv(), "abcd");
    a = b;
    EXPECT_EQ(a.Sv(), "abcd");
    EXPECT_NE(a.Data(), b.Data());
}

TEST(StrBuf, AssignFromOwnSliceIsSafe) {
    StrBuf8<16> s("hello world");
    // Source and destination overlap here, so the characters must be moved in a way that does not
    // overwrite those still to be read.
    s.Assign(s.From(6));
    EXPECT_EQ(s.Sv(), "world");
    StrBuf8<16> t("abc");
    EXPECT_TRUE(t.Append(t));
    EXPECT_EQ(t.Sv(), "abcabc");
}

TEST(StrBuf, TerminateOnlyWhenThereIsRoom) {
    StrBuf8<4> s("ab");
    // Puts a non-zero character just past the text, so the zero found there afterwards can come
    // only from Terminate.
    s.MutableData()[2] = 'x';
    s.Terminate();
    EXPECT_EQ(s.Data()[2], '\0');
    StrBuf8<2> full("ab");
    full.Terminate();  // no slot for the terminator: nothing written
    EXPECT_EQ(full.Sv(), "ab");
}

// One pair of strings with the sign expected from the exact and from the case-blind comparison.
struct CompareCase {
    const char* a;
    const char* b;
    int exact;
    int no_case;
};

class CompareTest : public testing::TestWithParam<CompareCase> {};

// A shorter string sorts first whatever it holds, so "zz" comes before "aaa". At equal length the
// characters count as unsigned: 0xE9 is 233 and sorts after 'a' (97), where a signed char would
// put it before.
TEST_P(CompareTest, LengthFirstThenUnsignedCharacters) {
    const auto& c = GetParam();
    EXPECT_EQ(StrView8::FromCString(c.a).Compare(StrView8::FromCString(c.b)), c.exact);
    EXPECT_EQ(StrView8::FromCString(c.a).CompareNoCase(StrView8::FromCString(c.b)), c.no_case);
}

INSTANTIATE_TEST_SUITE_P(Cases, CompareTest,
                         testing::Values(CompareCase{"zz", "aaa", -1, -1},
                                         CompareCase{"abc", "abd", -1, -1},
                                         CompareCase{"ABC", "abc", -1, 0},
                                         CompareCase{"abc", "abc", 0, 0},
                                         CompareCase{"\xE9", "a", 1, 1}, CompareCase{"", "", 0, 0},
                                         CompareCase{"b", "", 1, 1}));

TEST(StrView, FindRules) {
    const StrView8 s("abcabc");
    EXPECT_EQ(s.Find(""), 0);
    EXPECT_EQ(s.Find("abcabcd"), -1);
    EXPECT_EQ(s.Find("ca"), 2);
    // The result counts from the start of the whole string, not from the search position; a
    // negative start is treated as 0.
    EXPECT_EQ(s.FindFrom(1, "abc"), 3);
    EXPECT_EQ(s.FindFrom(6, "a"), -1);
    EXPECT_EQ(s.FindFrom(-3, "a"), 0);
    EXPECT_EQ(s.FindChar('c'), 2);
    EXPECT_EQ(s.FindLastChar('c'), 5);
    EXPECT_EQ(s.FindLastChar('z'), -1);
    EXPECT_EQ(StrView8("").Find(""), 0);
}

TEST(StrView, SlicesClampToWhatExists) {
    const StrView8 s("hello");
    EXPECT_EQ(s.Left(2).Sv(), "he");
    EXPECT_EQ(s.Left(99).Sv(), "hello");
    EXPECT_EQ(s.Right(3).Sv(), "llo");
    EXPECT_EQ(s.Right(-1).Sv(), "");
    EXPECT_EQ(s.From(4).Sv(), "o");
    EXPECT_EQ(s.From(9).Sv(), "");
    EXPECT_EQ(s.Mid(1, 3).Sv(), "ell");
    EXPECT_EQ(s.Mid(3, 10).Sv(), "lo");
    EXPECT_EQ(s.CharAt(10), '\0');
    EXPECT_EQ(s.At(-1), nullptr);
}

TEST(StrView, ParseDecimalWithoutValidation) {
    EXPECT_EQ(StrView8("").ParseDecimal(), 0);
    EXPECT_EQ(StrView8("12").ParseDecimal(), 12);
    // Each character contributes its code minus '0' without a digit check: 'a' is 97 - 48 = 49, so
    // "1a" gives 59.
    EXPECT_EQ(StrView8("1a").ParseDecimal(), 1 * 10 + 49);
    EXPECT_EQ(StrView8("5190").ParseDecimal(), 5190);
    // A long run of digits wraps instead of overflowing.
    (void)StrView8("99999999999999999999999999").ParseDecimal();
}

TEST(EditStr, DeleteReplaceRanges) {
    StrBuf8<16> s("abc%2");
    EXPECT_TRUE(s.Delete(3, 2));
    EXPECT_EQ(s.Sv(), "abc");
    StrBuf8<16> t("abc%2");
    // The text has 5 characters: 3 + 3 runs past the end, and a start equal to the length is
    // refused even for a count of 0.
    EXPECT_FALSE(t.Delete(3, 3));
    EXPECT_FALSE(t.Delete(-1, 1));
    EXPECT_FALSE(t.Delete(5, 0));
    EXPECT_EQ(t.Sv(), "abc%2");

    StrBuf8<8> r("abcdef");
    EXPECT_TRUE(r.Replace(1, 2, "XYZ"));
    EXPECT_EQ(r.Sv(), "aXYZdef");
    // The text is 7 long here; taking out 1 and putting in 3 would make 9.
    EXPECT_FALSE(r.Replace(0, 1, "123"));     // would exceed 8
    EXPECT_FALSE(r.Replace(5, 3, "q"));       // range past the end
    // "def" replaces "aXY", so the replacement must be read before the move disturbs it.
    EXPECT_TRUE(r.Replace(0, 3, r.From(4)));  // replacement taken from the string itself
    EXPECT_EQ(r.Sv(), "defZdef");
}

TEST(EditStr, NumbersAreRefusedWholeWhenTooLong) {
    StrBuf8<5> s("ab");
    EXPECT_FALSE(s.AppendDecimal(-100));  // needs 4, 3 free
    EXPECT_EQ(s.Sv(), "ab");
    EXPECT_TRUE(s.AppendDecimal(-10));
    EXPECT_EQ(s.Sv(), "ab-10");

    StrBuf8<32> n;
    n.SetNumber(0xBEEF, 16);
    EXPECT_EQ(n.Sv(), "beef");
    n.SetNumber(0xBEEF, 16, true);
    EXPECT_EQ(n.Sv(), "BEEF");
    n.SetDecimal(INT64_MIN);
    EXPECT_EQ(n.Sv(), "-9223372036854775808");
    n.SetNumber(0, 10);
    EXPECT_EQ(n.Sv(), "0");
    // Base 8 is refused and the text stays, although there is plenty of room.
    EXPECT_FALSE(n.AppendNumber(5, 8));
    EXPECT_EQ(n.Sv(), "0");
}

TEST(EditStr, WideningAndNarrowing) {
    StrBuf16<4> w;
    w.AssignWidened("\xE9xyzq");
    EXPECT_EQ(w.Sv(), std::u16string_view(u"\u00E9xyz"));
    StrBuf8<3> n;
    // Narrowing keeps the low byte of each unit: U+0441 becomes 0x41, the letter A. The '!' is cut
    // because three characters fill the buffer.
    n.AssignNarrowed(u"\u0441ab!");
    EXPECT_EQ(n.Sv(), std::string_view("\x41"
                                       "ab"));
    EXPECT_FALSE(n.AppendNarrowed(u"x"));
}

TEST(EditStr, LowerAsciiAndFill) {
    StrBuf8<8> s("AbC\xC9z");
    s.LowerAscii();
    // Bytes outside A to Z, such as 0xC9, pass unchanged.
    EXPECT_EQ(s.Sv(), "abc\xC9z");
    s.Fill('*');
    EXPECT_EQ(s.Sv(), "*****");
}

TEST(HeapStr, CapacityIsFixedUntilRealloc) {
    HeapStr8 h = HeapStr8::New(4);
    EXPECT_EQ(h.Capacity(), 4);
    h.Assign("abcdef");
    EXPECT_EQ(h.Sv(), "abcd");
    EXPECT_TRUE(h.Realloc(2));  // already large enough: unchanged
    EXPECT_EQ(h.Capacity(), 4);
    EXPECT_TRUE(h.Realloc(10));
    EXPECT_EQ(h.Capacity(), 10);
    EXPECT_EQ(h.Sv(), "abcd");
    EXPECT_TRUE(h.Append("efghij"));
    EXPECT_EQ(HeapStr8::New(-1).Capacity(), 0);
}

TEST(HeapStr, CopyMoveAndDuplicate) {
    HeapStr8 a = HeapStr8::New(8);
    a.Assign("abc");
    HeapStr8 b = a;
    b.Append("d");
    EXPECT_EQ(a.Sv(), "abc");
    HeapStr8 c = std::move(b);
    EXPECT_EQ(c.Sv(), "abcd");
    // Moving empties the source.
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    HeapStr8 d = StrView8("xyz").Duplicate();
    EXPECT_EQ(d.Capacity(), 3);
    EXPECT_EQ(d.Sv(), "xyz");
}

TEST(HeapStr, SetGrowingNeverCuts) {
    HeapStr8 h = HeapStr8::New(1500);
    const std::string big(5000, 'm');
    EXPECT_TRUE(h.SetGrowing(big));
    EXPECT_EQ(h.Length(), 5000);
    EXPECT_EQ(h.Capacity(), 5000);
}

}  // namespace
}  // namespace quillo
