/*
 * Checks the conversion of calendar times to Unix seconds, first through the XMPP time stamp
 * parser and then through the function that takes separate fields. Both return an optional, and
 * input that is malformed, out of range or before 1970 gives an empty one rather than a nearby
 * time.
 */
#include "core/model/utc_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillo {
namespace {

// A stamp and its expected seconds; an empty optional means the text must be refused.
struct StampCase {
    const char* text;
    std::optional<int64_t> seconds;
};

class XmppTimeStampTest : public ::testing::TestWithParam<StampCase> {};

// An offset is taken off the local time to reach UTC: 17:08:25-06:00 is 23:08:25Z. The epoch limit
// applies after that step, so 00:30 on 1 January 1970 at +01:00 is refused, being half an hour too
// early.
TEST_P(XmppTimeStampTest, Reads) {
    EXPECT_EQ(ParseXmppTimeStamp(StrView8::FromCString(GetParam().text)), GetParam().seconds);
}

// 2002-09-10T23:08:25Z is 1031699305.
INSTANTIATE_TEST_SUITE_P(Stamps, XmppTimeStampTest,
                         ::testing::Values(StampCase{"2002-09-10T23:08:25Z", 1031699305},
                                           StampCase{"2002-09-10T23:08:25.123456Z", 1031699305},
                                           StampCase{"2002-09-10T17:08:25-06:00", 1031699305},
                                           StampCase{"2002-09-11T01:38:25+02:30", 1031699305},
                                           StampCase{"20020910T23:08:25", 1031699305},
                                           StampCase{"1970-01-01T00:00:00Z", 0},
                                           StampCase{"2024-02-29T12:00:00Z", 1709208000},
                                           StampCase{"2023-02-29T12:00:00Z", std::nullopt},
                                           StampCase{"2002-13-10T23:08:25Z", std::nullopt},
                                           StampCase{"2002-09-10T24:08:25Z", std::nullopt},
                                           StampCase{"2002-09-10T23:08:25", std::nullopt},
                                           StampCase{"2002-09-10T23:08:25Zjunk", std::nullopt},
                                           StampCase{"2002-09-10T23:08:25+25:00", std::nullopt},
                                           StampCase{"2002-09-10T23:08:25.Z", std::nullopt},
                                           StampCase{"20020910T23:08:25Z", std::nullopt},
                                           StampCase{"1969-12-31T23:59:59Z", std::nullopt},
                                           StampCase{"1970-01-01T00:30:00+01:00", std::nullopt},
                                           StampCase{"", std::nullopt},
                                           StampCase{"2002-09", std::nullopt}));

TEST(UtcTimeTest, CalendarFieldsOutOfRangeGiveNothing) {
    EXPECT_EQ(UnixSecondsOfUtc(2026, 12, 24, 20, 1, 0), 1798142460);
    // A leap second is accepted and counted as second 59, so both calls give the same number.
    EXPECT_EQ(UnixSecondsOfUtc(2026, 12, 31, 23, 59, 60),
              UnixSecondsOfUtc(2026, 12, 31, 23, 59, 59));
    EXPECT_FALSE(UnixSecondsOfUtc(2026, 0, 1, 0, 0, 0));
    // April has 30 days; the day is checked against its month, not just against 31.
    EXPECT_FALSE(UnixSecondsOfUtc(2026, 4, 31, 0, 0, 0));
    EXPECT_FALSE(UnixSecondsOfUtc(10000, 1, 1, 0, 0, 0));
    EXPECT_FALSE(UnixSecondsOfUtc(2026, 1, 1, 0, 60, 0));
}

}  // namespace
}  // namespace quillo
