// Fitted strings follow the same capacity rules as inline buffers: each edit below runs on a
// StrBuf and a FitStr of the same capacity, and both must end with the same text and result.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/text/str.h"

namespace quillo {
namespace {

// The scripts are written around this number: their long inputs have 42 and 50 characters, so they
// run past the end. Changing it can leave an overflow step that no longer overflows.
constexpr int32_t kCap = 40;

// One step of a script. The function takes the editing type that both string kinds can be passed
// as, so the very same step runs on each. Steps without a result of their own return true.
struct Edit {
    const char* name;
    std::function<bool(EditStr8&)> apply;
};

// Applies the steps in order to one string, so each step starts from the text the previous one
// left. The outcome of each step goes into the caller's vector and the final text is returned,
// which lets the test compare the two separately.
std::string RunEdits(EditStr8& s, const std::vector<Edit>& edits, std::vector<bool>& results) {
    for (const Edit& e : edits) results.push_back(e.apply(s));
    return s.ToStd();
}

TEST(FitStr, EditsMatchAnInlineBufferOfTheSameCapacity) {
    const std::string fifty(50, 'q');
    const std::vector<std::pair<const char*, std::vector<Edit>>> scripts = {
        {"assign cuts at the capacity",
         {{"assign",
           [&](EditStr8& s) {
               s.Assign(fifty);
               return true;
           }}}},
        {"append one character at a time up to the end",
         {{"fill",
           [](EditStr8& s) {
               bool all = true;
               // The append stands on the left of &&, so it still runs after an earlier failure;
               // the other way round, one refusal would skip the remaining characters. Letters
               // wrap after 26: i = 26 gives 'a' again and i = 39, the last that fits, gives 'n'.
               for (int i = 0; i < kCap; ++i)
                   all = s.AppendChar(static_cast<char>('a' + i % 26)) && all;
               return all;
           }},
          {"one more", [](EditStr8& s) { return s.AppendChar('z'); }}}},
        {"append of its own text",
         {{"start",
           [](EditStr8& s) {
               s.Assign("abcdefghijklmnopqrstu");
               return true;
           }},
          {"self", [](EditStr8& s) { return s.Append(s); }},
          {"self again (too long)", [](EditStr8& s) { return s.Append(s); }}}},
        {"assign from a slice of itself",
         {{"start",
           [](EditStr8& s) {
               s.Assign("hello world, hello everyone here");
               return true;
           }},
          {"slice",
           [](EditStr8& s) {
               // The source lies inside the string being assigned, 13 characters in, at the second
               // "hello". The assignment therefore has to cope with source and destination sharing
               // storage.
               s.Assign(s.From(13));
               return true;
           }}}},
        {"replace that grows and shrinks",
         {{"start",
           [](EditStr8& s) {
               // A short start leaves room for the 25-character replacement. The next step takes
               // its replacement from the string under edit, so the source sits in the text being
               // moved. The last offers 50 characters, more than the whole capacity.
               s.Assign("abcdef");
               return true;
           }},
          {"grow", [](EditStr8& s) { return s.Replace(1, 2, "0123456789012345678901234"); }},
          {"from itself", [](EditStr8& s) { return s.Replace(0, 20, s.From(25)); }},
          {"too long", [&](EditStr8& s) { return s.Replace(0, 0, fifty); }}}},
        {"delete, numbers, zero",
         {{"start",
           [](EditStr8& s) {
               // Deleting first makes room for the numbers. The first decimal takes 14 characters
               // with its sign; INT64_MIN takes 20, which no longer fit behind what is there by
               // then.
               s.Assign("a fairly long text that has room");
               return true;
           }},
          {"delete", [](EditStr8& s) { return s.Delete(2, 25); }},
          {"decimal", [](EditStr8& s) { return s.AppendDecimal(-1234567890123LL); }},
          {"hex", [](EditStr8& s) { return s.AppendNumber(0xBEEF, 16, true); }},
          {"decimal too long", [](EditStr8& s) { return s.AppendDecimal(INT64_MIN); }},
          {"zero",
           [](EditStr8& s) {
               s.Zero();
               return s.IsEmpty();
           }},
          {"after zero", [](EditStr8& s) { return s.Append("x"); }}}},
        {"narrowing and shrinking",
         {{"narrow",
           [](EditStr8& s) {
               // 42 characters, so the two x lie just past the capacity of 40.
               s.AssignNarrowed(u"0123456789012345678901234567890123456789xx");
               return true;
           }},
          {"cut",
           [](EditStr8& s) {
               s.SetLength(3);
               return true;
           }},
          {"append narrowed", [](EditStr8& s) { return s.AppendNarrowed(u"\u0441ab"); }},
          {"lower",
           [](EditStr8& s) {
               s.LowerAscii();
               return true;
           }},
          {"refused", [](EditStr8& s) { return !s.Append(nullptr, 2) && !s.Append("x", -1); }}}},
    };
    for (const auto& [title, edits] : scripts) {
        // Fresh strings for each script, so nothing carries over from the one before.
        StrBuf8<kCap> fixed;
        FitStr8<kCap> fitted;
        std::vector<bool> fixed_results;
        std::vector<bool> fitted_results;
        // The two kinds are compared with each other and not with a written-out text, so a change
        // that alters both alike passes here. The order in which the two calls run does not
        // matter, as each has its own string and result vector.
        EXPECT_EQ(RunEdits(fitted, edits, fitted_results), RunEdits(fixed, edits, fixed_results))
            << title;
        EXPECT_EQ(fitted_results, fixed_results) << title;
        // The capacity is the fixed limit, whatever length the script left behind.
        EXPECT_EQ(fitted.Capacity(), kCap) << title;
        EXPECT_EQ(fitted.Free(), fixed.Free()) << title;
        EXPECT_EQ(fitted.IsFull(), fixed.IsFull()) << title;
    }
}

TEST(FitStr, CopiesMovesAndAssignmentsBetweenKinds) {
    FitStr8<8> a("abcdefghijk");  // cut to 8
    EXPECT_EQ(a.Sv(), "abcdefgh");
    FitStr8<8> b(a);
    // A copy has its own storage, so editing one string cannot change the other.
    EXPECT_NE(a.Data(), b.Data());
    FitStr8<4> shorter;
    shorter = a;  // another capacity: cut again
    EXPECT_EQ(shorter.Sv(), "abcd");
    StrBuf8<6> inline_copy(a);
    EXPECT_EQ(inline_copy.Sv(), "abcdef");
    // Assigning from the inline kind replaces the longer text: "abcdefgh" becomes "abcdef", with
    // nothing left of the old tail.
    a = inline_copy;
    EXPECT_EQ(a.Sv(), "abcdef");
    FitStr8<8> moved(std::move(b));
    EXPECT_EQ(moved.Sv(), "abcdefgh");
    EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move): a moved-from string is empty
    b = std::move(moved);
    EXPECT_EQ(b.Sv(), "abcdefgh");
    b = b;  // NOLINT: self-assignment keeps the text
    EXPECT_EQ(b.Sv(), "abcdefgh");
}

TEST(FitStr, EmptyStringsHoldNoBlockAndGrowingPadsWithZeros) {
    FitStr16<255> text;
    // Even an empty string returns a usable pointer, so callers need no null check.
    ASSERT_NE(text.Data(), nullptr);
    EXPECT_EQ(text.Sv(), std::u16string_view());
    text.Terminate();  // no block: nothing to write into
    text.Assign(u"away");
    text.SetLength(6);
    // The explicit length 6 is needed: a view made from the bare literal would stop at the first
    // zero and have length 4.
    EXPECT_EQ(text.Sv(), std::u16string_view(u"away\0\0", 6));
    text.Terminate();
    // The terminator sits one past the length, at index 6 for a length of 6.
    EXPECT_EQ(text.Data()[6], u'\0');
    const std::u16string long_text(300, u'\u00E9');
    text.Assign(long_text);
    EXPECT_EQ(text.Length(), 255);
    text.Zero();
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace
}  // namespace quillo
