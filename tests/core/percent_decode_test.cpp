/*
 * Runs a table of encoded strings through the percent decoder and compares the exact bytes that
 * come out, malformed escapes included.
 */
#include "core/text/percent_decode.h"

#include <gtest/gtest.h>

namespace quillo {
namespace {

struct Case {
    std::string in;
    std::string out;
};

class PercentDecodeTest : public testing::TestWithParam<Case> {};

TEST_P(PercentDecodeTest, Decodes) {
    EXPECT_EQ(PercentDecode(GetParam().in).ToStd(), GetParam().out);
}

// Decoding is a single pass: "%2541" yields "%41", not "A". Escapes cut short stay as text. With a
// bad digit, "%z2" gives byte 2 but "%2z" gives byte 0.
INSTANTIATE_TEST_SUITE_P(Cases, PercentDecodeTest,
                         testing::Values(Case{"a%20b", "a b"}, Case{"%2F", "/"},
                                         Case{"%2541", "%41"}, Case{"%z2", std::string("\x02", 1)},
                                         Case{"%4", "%4"}, Case{"%", "%"},
                                         Case{"%2z", std::string("\0", 1)}, Case{"%41%42%", "AB%"},
                                         Case{"", ""}, Case{"plain", "plain"},
                                         Case{"%e9t%C3%A9", "\xE9t\xC3\xA9"}));

}  // namespace
}  // namespace quillo
