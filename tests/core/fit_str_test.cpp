// Fitted strings follow the same capacity rules as inline buffers: each edit below runs on a
// StrBuf and on FitStrs of the same capacity (with and without a short-text buffer), and all must
// end with the same text and result.
#include <gtest/gtest.h>

#include <cstdint>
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
               s.Assign(s.From(13));
               return true;
           }}}},
        {"replace that grows and shrinks",
         {{"start",
           [](EditStr8& s) {
               s.Assign("abcdef");
               return true;
           }},
          {"grow", [](EditStr8& s) { return s.Replace(1, 2, "0123456789012345678901234"); }},
          {"from itself", [](EditStr8& s) { return s.Replace(0, 20, s.From(25)); }},
          {"too long", [&](EditStr8& s) { return s.Replace(0, 0, fifty); }}}},
        {"delete, numbers, zero",
         {{"start",
           [](EditStr8& s) {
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
        StrBuf8<kCap> fixed;
        FitStr8<kCap> fitted;
        ShortFitStr8<kCap> short_fitted;
        std::vector<bool> fixed_results;
        const std::string expected = RunEdits(fixed, edits, fixed_results);
        for (EditStr8* s :
             {static_cast<EditStr8*>(&fitted), static_cast<EditStr8*>(&short_fitted)}) {
            std::vector<bool> results;
            EXPECT_EQ(RunEdits(*s, edits, results), expected) << title;
            EXPECT_EQ(results, fixed_results) << title;
            EXPECT_EQ(s->Capacity(), kCap) << title;
            EXPECT_EQ(s->Free(), fixed.Free()) << title;
            EXPECT_EQ(s->IsFull(), fixed.IsFull()) << title;
        }
    }
}

template <class S>
bool HeldInside(const S& s) {
    // Also asked of moved-from strings, which stay usable.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.Move)
    const auto at = reinterpret_cast<uintptr_t>(s.Data());
    const auto self = reinterpret_cast<uintptr_t>(&s);
    return at >= self && at < self + sizeof(S);
}

// Texts up to the short room stay inside the string, longer ones move to a heap block and back,
// across every edit that changes the length.
TEST(ShortFitStr, TextsMoveBetweenTheStringAndAHeapBlockAtTheShortRoom) {
    constexpr int32_t kShort = InlineFitted<char>::kShortRoom;
    const std::string at_room(kShort, 'a');
    const std::string over_room(kShort + 1, 'b');
    ShortFitStr8<50> s;
    EXPECT_TRUE(HeldInside(s));
    s.Assign(at_room);
    EXPECT_TRUE(HeldInside(s));
    EXPECT_EQ(s.Sv(), at_room);
    s.Terminate();  // no room inside for a terminator: nothing written
    EXPECT_EQ(s.Sv(), at_room);
    EXPECT_TRUE(s.AppendChar('b'));
    EXPECT_FALSE(HeldInside(s));
    EXPECT_EQ(s.Sv(), at_room + "b");
    s.Terminate();
    EXPECT_EQ(s.Data()[kShort + 1], '\0');
    EXPECT_TRUE(s.Delete(0, 1));
    EXPECT_TRUE(HeldInside(s));
    EXPECT_EQ(s.Sv(), std::string(kShort - 1, 'a') + "b");

    // Sources inside the string's own storage, on both sides of the move.
    s.Assign("0123456789abcdefghij");
    s.Assign(s.From(15));
    EXPECT_TRUE(HeldInside(s));
    EXPECT_EQ(s.Sv(), "fghij");
    EXPECT_TRUE(s.Append(s));
    EXPECT_FALSE(HeldInside(s));
    EXPECT_EQ(s.Sv(), "fghijfghij");
    EXPECT_TRUE(s.Replace(0, 9, "x"));
    EXPECT_TRUE(HeldInside(s));
    EXPECT_EQ(s.Sv(), "xj");
    s.SetLength(kShort + 2);
    EXPECT_EQ(s.Sv(), std::string("xj") + std::string(kShort, '\0'));
    s.Assign(over_room);
    s.Zero();
    EXPECT_TRUE(HeldInside(s));
    EXPECT_TRUE(s.IsEmpty());

    // Truncation at a capacity below the short room.
    ShortFitStr8<5> tiny("abcdefgh");
    EXPECT_EQ(tiny.Sv(), "abcde");
    EXPECT_TRUE(tiny.IsFull());
    EXPECT_FALSE(tiny.AppendChar('f'));
    EXPECT_TRUE(HeldInside(tiny));

    // 16-bit texts have half the characters inside.
    FitStr<char16_t, 255, true> wide(u"abcd");
    EXPECT_TRUE(HeldInside(wide));
    wide.Append(u"e");
    EXPECT_FALSE(HeldInside(wide));
    EXPECT_EQ(wide.Sv(), u"abcde");
}

TEST(ShortFitStr, CopiesMovesAndSelfAssignmentOfShortAndLongTexts) {
    for (const std::string text : {"", "Friends", "Friends and family"}) {
        ShortFitStr8<50> a(text);
        ShortFitStr8<50> copy(a);
        EXPECT_EQ(copy.Sv(), text);
        EXPECT_EQ(HeldInside(copy), HeldInside(a)) << text;
        if (!text.empty()) {
            EXPECT_NE(copy.Data(), a.Data()) << text;
        }
        copy.Assign("changed");
        EXPECT_EQ(a.Sv(), text);  // the copy owns its characters

        ShortFitStr8<50> moved(std::move(a));
        EXPECT_EQ(moved.Sv(), text);
        EXPECT_TRUE(a.IsEmpty()) << text;  // NOLINT(bugprone-use-after-move)
        EXPECT_TRUE(HeldInside(a)) << text;
        a.Assign("reused");  // a moved-from string stays usable
        EXPECT_EQ(a.Sv(), "reused");

        ShortFitStr8<50> target("a long text already in a block");
        target = std::move(moved);
        EXPECT_EQ(target.Sv(), text);
        EXPECT_EQ(HeldInside(target), text.size() <= 8) << text;
        target = std::move(target);    // NOLINT: self-move keeps the text
        EXPECT_EQ(target.Sv(), text);  // NOLINT(bugprone-use-after-move)
        target = target;               // NOLINT: self-assignment keeps the text
        EXPECT_EQ(target.Sv(), text);

        FitStr8<4> other_kind;
        other_kind = target;  // another kind and capacity: cut
        EXPECT_EQ(other_kind.Sv(), text.substr(0, 4));
        target = other_kind;
        EXPECT_EQ(target.Sv(), text.substr(0, 4));
        EXPECT_TRUE(HeldInside(target));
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
