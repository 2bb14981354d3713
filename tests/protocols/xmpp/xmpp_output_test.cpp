/*
 * Checks how XmppOutput fills XML templates, escapes the values and grows its buffer, and how the
 * text helpers cut UTF-8. Limits are counted in bytes, and a cut may fall neither inside a
 * character nor inside an entity.
 */
#include "protocols/xmpp/xmpp_output.h"

#include <gtest/gtest.h>

#include <string>

#include "protocols/xmpp/xmpp_text.h"

namespace quillo::xmpp {
namespace {

TEST(XmppOutput, EveryValueIsEscapedAndLiteralsAreKept) {
    // The NUL case gives its length explicitly, as a plain literal would end at the NUL.
    struct Case {
        std::string value;
        std::string escaped;
    } cases[] = {
        {"plain text", "plain text"},
        {"\"&'<>", "&quot;&amp;&apos;&lt;&gt;"},
        {"tab\tline\r\nend", "tab\tline\r\nend"},
        {std::string("nul\0bell\x07"
                     "esc\x1B",
                     12),
         "nulbellesc"},  // not allowed in XML 1.0
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        XmppOutput out;
        ASSERT_TRUE(out.Put("<a x=\"%S\">%S</a>", {c.value, c.value}));
        EXPECT_EQ(out.Text().ToStd(), "<a x=\"" + c.escaped + "\">" + c.escaped + "</a>");
    }
    XmppOutput out;
    // A "%" without "S" is literal text, and a placeholder without a value puts nothing.
    out.Put("100% <b>%S</b> %S", {"only one"});
    EXPECT_EQ(out.Text().ToStd(), "100% <b>only one</b> ");
}

// capacity - trunc(capacity * -0.05): 1500, 1575, 1653, 1735 ...
TEST(XmppOutput, GrowsInFivePercentSteps) {
    XmppOutput out;
    EXPECT_EQ(out.Capacity(), 1500);
    ASSERT_TRUE(out.Put("%S", {std::string(1500, 'a')}));
    EXPECT_EQ(out.Capacity(), 1500);
    // Exactly 1500 bytes still fit, so only this byte forces the first step.
    ASSERT_TRUE(out.Put("b"));
    EXPECT_EQ(out.Capacity(), 1575);
    ASSERT_TRUE(out.Put("%S", {std::string(200, '&')}));  // 1000 bytes escaped
    EXPECT_EQ(out.Capacity(), 2559);  // 1653 1735 1821 1912 2007 2107 2212 2322 2438 2559
    // 1500 + 1 + 1000 bytes: 2438 would be too small, so growth stops at 2559.
    EXPECT_EQ(out.Text().Length(), 2501);
    out.Clear();
    EXPECT_TRUE(out.Text().IsEmpty());
    EXPECT_EQ(out.Capacity(), 2559);
}

TEST(XmppOutput, RefusesToGrowWithoutLimit) {
    XmppOutput out;
    // Each "&" becomes five bytes, so this count always escapes to just over the maximum.
    const std::string big(XmppOutput::kMaxCapacity / 5 + 1, '&');
    EXPECT_FALSE(out.Put("%S", {big}));
    EXPECT_TRUE(out.Failed());
    // A failure sticks until Clear, so later text cannot follow a gap.
    EXPECT_FALSE(out.Put("more"));
    out.Clear();
    EXPECT_FALSE(out.Failed());
    EXPECT_TRUE(out.Put("fine"));
}

TEST(CutForEscaping, NeverSplitsAnEntityOrACharacter) {
    // The limit counts escaped bytes, but the kept text is unescaped.
    struct Case {
        std::string text;
        int32_t limit;
        std::string kept;
    } cases[] = {
        {"abc", 200, "abc"},
        {"ab&c", 6, "ab"},  // "ab&amp;" is 7 bytes: the ampersand goes
        {"ab&c", 7, "ab&"},
        {"ab&c", 8, "ab&c"},
        {"a\xC3\xA9", 2, "a"},
        {"a\xC3\xA9", 3, "a\xC3\xA9"},
        {"a\x01\x02z", 2, "a\x01\x02z"},  // dropped bytes take no room
        {"", 10, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CutForEscaping(c.text, c.limit).ToStd(), c.kept);
    }
}

TEST(XmppText, PrefixesEndOnCharacterBoundaries) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀
    // Indexed by the limit. Characters end at 1, 3, 6 and 10, so a limit of 5 gives 3.
    const int32_t expected_cut[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
    for (int32_t limit = 0; limit <= 11; ++limit)
        EXPECT_EQ(Utf8Prefix(text, limit).Length(), expected_cut[limit]) << limit;
    // The last character needs a surrogate pair: 1 + 1 + 1 + 2.
    EXPECT_EQ(Utf16Length(text), 5);
    EXPECT_EQ(Utf16Length("abc"), 3);
    // Two bytes are free, so one "é" fits and the second is dropped whole.
    StrBuf8<4> small("ab");
    AppendUtf8Cut(small, "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(small.ToStd(), "ab\xC3\xA9");
}

}  // namespace
}  // namespace quillo::xmpp
