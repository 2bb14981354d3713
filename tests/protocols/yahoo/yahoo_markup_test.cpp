/*
 * Checks StripYahooMarkup against a table that pairs raw message text with the text that should
 * remain. Complete opening tags and escape sequences vanish, while a marker without its end leaves
 * the text as it came.
 */
#include <gtest/gtest.h>

#include <string>

#include "protocols/yahoo/yahoo_markup.h"

namespace quillo {
namespace {

struct Case {
    const char* name;
    std::string in;
    std::string out;
};

TEST(YahooMarkup, Cases) {
    // In the last row the unclosed size tag ends at the '>' of the face tag, so only "b" is left.
    const Case cases[] = {
        {"fade", "<FADE #ff0000,#0000ff>hello</FADE> world", "hello world"},
        {"font face", "<font face=\"Arial\">hi</font>", "hi</font>"},
        {"font size", "<font size=\"12\">big", "big"},
        {"escapes", "\x1b[1mbold\x1b[x1m", "bold"},
        {"colour escape mid-text", "a\x1b[#ff0000mred b", "ared b"},
        {"font size never closed", "<font size=\"3hello", "<font size=\"3hello"},
        {"escape never closed", "x\x1b[1", "x\x1b[1"},
        {"fade without close tag", "<FADE #ff0000>hello", "<FADE #ff0000>hello"},
        {"marker on the last bytes", "hi <FADE ", "hi <FADE "},
        {"plain", "just text", "just text"},
        {"empty", "", ""},
        {"two font tags", "<font face=\"A\"><font size=\"9\">x", "x"},
        {"tag closed by a later one", "<font size=\"3 a <font face=\"B\">b", "b"},
    };
    for (const Case& c : cases) EXPECT_EQ(StripYahooMarkup(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace quillo
