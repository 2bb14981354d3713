/*
 * Checks the JSON text the command-line program prints, from single strings in UTF-8 or UTF-16 up
 * to whole objects built field by field. Quoted8 and Quoted16 collect what the append function
 * writes, quotes included, for comparison with exact bytes. Malformed input does not stop the
 * output: each bad part becomes U+FFFD, the bytes EF BF BD, so the result stays valid UTF-8.
 */
#include "apps/cli/json_line.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo::cli {
namespace {

std::string Quoted8(std::string_view bytes) {
    std::string out;
    AppendJsonString(out, StrView8(bytes));
    return out;
}

std::string Quoted16(std::u16string_view units) {
    std::string out;
    AppendJsonString(out, StrView16(units));
    return out;
}

// Views keep their length, so an input may hold NUL bytes. Such a literal needs an explicit
// length, since a view made from a plain pointer ends at the first NUL.
struct Case8 {
    std::string_view input;
    std::string_view json;
};

class Utf8StringTest : public ::testing::TestWithParam<Case8> {};

TEST_P(Utf8StringTest, IsEscapedAndAlwaysValidUtf8) {
    EXPECT_EQ(Quoted8(GetParam().input), GetParam().json);
}

// Bad bytes are replaced one by one, not once per broken sequence: the cut-off E2 82 gives two
// marks and F4 90 80 80 gives four.
INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8StringTest,
    ::testing::Values(Case8{"plain", "\"plain\""}, Case8{"say \"hi\"", "\"say \\\"hi\\\"\""},
                      Case8{"a\\b", "\"a\\\\b\""}, Case8{"l1\nl2\r\t", "\"l1\\nl2\\r\\t\""},
                      Case8{std::string_view("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
                      Case8{"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
                            "\"\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
                      // A Latin-1 byte, a cut-off sequence at the end, a stray continuation byte.
                      Case8{"caf\xe9", "\"caf\xef\xbf\xbd\""},
                      Case8{"x\xe2\x82", "\"x\xef\xbf\xbd\xef\xbf\xbd\""},
                      Case8{"\x80y", "\"\xef\xbf\xbdy\""},
                      // An overlong '/', an encoded surrogate, a code point above U+10FFFF.
                      Case8{"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
                      Case8{"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
                      Case8{"\xf4\x90\x80\x80",
                            "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""}));

TEST(Utf16String, PairsSurrogatesAndReplacesLoneOnes) {
    EXPECT_EQ(Quoted16(u"away \"now\""), "\"away \\\"now\\\"\"");
    EXPECT_EQ(Quoted16(u"\u00e9\u20ac"), "\"\xc3\xa9\xe2\x82\xac\"");
    EXPECT_EQ(Quoted16(u"\U0001F600"), "\"\xf0\x9f\x98\x80\"");
    const char16_t lone[] = {u'a', 0xD83D, u'b', 0xDE00, 0};
    // The high surrogate is followed by "b", so it is replaced and the "b" is kept. The expected
    // literal is split because "b" is a hex digit and would otherwise be read as part of \xbd.
    EXPECT_EQ(Quoted16(lone),
              "\"a\xef\xbf\xbd"
              "b\xef\xbf\xbd\"");
    const char16_t high_at_end[] = {u'z', 0xD800, 0};
    EXPECT_EQ(Quoted16(high_at_end), "\"z\xef\xbf\xbd\"");
}

TEST(JsonLine, JoinsFieldsInOrder) {
    EXPECT_EQ(JsonLine().Finish(), "{}");
    // Keys are escaped like values, while Json puts its text in unquoted and unchanged.
    EXPECT_EQ(
        JsonLine().Number("code", -3).Text("k\"ey", StrView8("v")).Json("list", "[1, 2]").Finish(),
        "{\"code\": -3, \"k\\\"ey\": \"v\", \"list\": [1, 2]}");
}

}  // namespace
}  // namespace quillo::cli
