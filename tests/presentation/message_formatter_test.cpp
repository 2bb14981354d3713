/*
 * Checks the HTML built for one message fragment and the escaping beneath it. The fixture holds
 * one store and one formatter per test, and its helper gives each call a new output buffer, so
 * most of its cases read as text in, markup out. The cases without the fixture call the escape
 * functions directly, since emoticon matching works on their output.
 */
#include "presentation/message_formatter.h"

#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "presentation/html_escape.h"
#include "tests/presentation/reference_substitution.h"
#include "tests/presentation/test_text.h"

namespace quillo {
namespace {

using testing::ImageTag;
using testing::Str;

class FragmentTest : public ::testing::Test {
  protected:
    // A gtest ASSERT cannot stand in a function that returns a value, so a failed append is
    // reported here and the caller still compares whatever was written.
    std::u16string Fragment(std::u16string_view text, FragmentStyle style = {},
                            int32_t protocol = kMsn) {
        GrowingText16 out;
        EXPECT_TRUE(formatter_.AppendFragment(text, style, protocol, out));
        return Str(out);
    }

    // Must stay above formatter_, because members are constructed in declaration order and the
    // formatter is built from this store.
    EmoticonStore store_;
    MessageFormatter formatter_{store_};
};

TEST_F(FragmentTest, EscapesThenWrapsInItalicBoldAndColour) {
    EXPECT_EQ(Fragment(u"a<b\n", {0x000000FF, true, true}),
              u"<font color=#FF0000><b><i>a&#60;b<br></i></b></font>");
    EXPECT_EQ(Fragment(u"x", {0, true, false}), u"<font color=#000000><b>x</b></font>");
    EXPECT_EQ(Fragment(u"x", {0, false, true}), u"<font color=#000000><i>x</i></font>");
}

TEST_F(FragmentTest, EmptyTextStillGivesAFontElement) {
    EXPECT_EQ(Fragment(u""), u"<font color=#000000></font>");
}

TEST_F(FragmentTest, ColourIsRedGreenBlueFromTheLowByteUp) {
    struct Case {
        ColorRef colour;
        std::u16string_view hex;
    };
    // 0x00ABCDEF gives EF, CD, AB from the low byte up; the top byte of 0xFF010203 is dropped and
    // the rest keeps its leading zeros, 030201.
    for (const Case& c :
         {Case{0x00FF64FF, u"FF64FF"}, Case{0x00FF0000, u"0000FF"}, Case{0x000000FF, u"FF0000"},
          Case{0x00ABCDEF, u"EFCDAB"}, Case{0xFF010203, u"030201"}}) {
        EXPECT_EQ(Fragment(u"", {c.colour}), u"<font color=#" + std::u16string(c.hex) + u"></font>")
            << std::hex << c.colour;
    }
}

TEST(HtmlEscape, EscapesEachCharacterExactlyOnce) {
    struct Case {
        std::u16string_view text;
        std::u16string_view escaped;
    };
    const Case cases[] = {
        {u"&#38;", u"&amp;#38;"},  // an entity typed by the user stays visible
        {u"&amp;", u"&amp;amp;"},
        {u"a&b>c", u"a&amp;b&#62;c"},  // no entity escaped twice
        {u"<>&", u"&#60;&#62;&amp;"},
        {u"one\n\ntwo", u"one<br><br>two"},
        {u"cr\r\nlf", u"cr\r<br>lf"},  // a carriage return passes unchanged
        {u"\"quoted\" 'x' \u00e9\u4e2d", u"\"quoted\" 'x' \u00e9\u4e2d"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        GrowingText16 out;
        ASSERT_TRUE(AppendEscapedHtml(c.text, out));
        EXPECT_EQ(Str(out), c.escaped) << Str(c.text).size();
    }
}

TEST(HtmlEscape, FindsTheEntitiesItMakes) {
    // The entities start at 1 and 7. Inside means from the character after the ampersand through
    // the semicolon, 2 to 5 and 8 to 11, so a cut at 1 or 6 leaves the first entity whole.
    const StrView16 text = u"a&amp;b&#62;&x;";
    EXPECT_EQ(EscapeEntityLengthAt(text, 1), 5);
    EXPECT_EQ(EscapeEntityLengthAt(text, 7), 5);
    EXPECT_EQ(EscapeEntityLengthAt(text, 12), 0);  // "&x;" is no escape entity
    EXPECT_FALSE(InsideEscapeEntity(text, 1));
    EXPECT_TRUE(InsideEscapeEntity(text, 2));
    EXPECT_TRUE(InsideEscapeEntity(text, 5));
    EXPECT_FALSE(InsideEscapeEntity(text, 6));
    EXPECT_TRUE(InsideEscapeEntity(text, 11));
    EXPECT_FALSE(InsideEscapeEntity(text, 13));
}

TEST_F(FragmentTest, EmoticonsAreFoundInTheEscapedText) {
    // ICQ's ">:o" is stored as "&#62;:o", so it matches only after escaping.
    EXPECT_EQ(Fragment(u"hi >:o", {}, kIcq),
              u"<font color=#000000>hi " + ImageTag(u"WickedSmile") + u"</font>");
    // An emoticon next to a line break.
    EXPECT_EQ(Fragment(u":)\n", {}, kMsn),
              u"<font color=#000000>" + ImageTag(u"AmusedSmile") + u"<br></font>");
}

TEST_F(FragmentTest, ScratchFromAnEarlierMessageDoesNotLeakIntoTheNext) {
    GrowingText16 out;
    // The first text is the longer one, so leftovers in the formatter would show behind the b.
    ASSERT_TRUE(formatter_.AppendFragment(u"a much longer first message", {}, kMsn, out));
    out.Clear();
    ASSERT_TRUE(formatter_.AppendFragment(u"b", {}, kMsn, out));
    EXPECT_EQ(Str(out), u"<font color=#000000>b</font>");
}

}  // namespace
}  // namespace quillo
