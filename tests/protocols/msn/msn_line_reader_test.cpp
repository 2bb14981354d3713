#include "protocols/msn/msn_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo::msn {
namespace {

// Feeds text and returns what completed, with the tokens of each line joined by '|'.
std::vector<std::string> FeedAll(MsnLineReader& r, const std::string& bytes) {
    std::vector<std::string> out;
    for (unsigned char c : bytes) {
        switch (r.Feed(c)) {
            case MsnLineReader::Result::kLine: {
                std::string line;
                for (int32_t i = 0; i < r.TokenCount(); ++i)
                    line += (i ? "|" : "") + r.Token(i).ToStd();
                out.push_back(line);
                // Only UBX lines announce a payload in these tests, with the length as their third
                // token.
                if (r.Token(0).Sv() == "UBX") r.StartPayload(r.Token(2).ParseDecimal());
                break;
            }
            case MsnLineReader::Result::kPayload:
                out.push_back("payload:" + r.Payload().ToStd() + " for " + r.Token(1).ToStd());
                break;
            case MsnLineReader::Result::kMore:
                break;
        }
    }
    return out;
}

TEST(MsnLineReader, SplitsAtSingleSpacesKeepingEmptyTokens) {
    MsnLineReader r(int64_t{64} * 1024);
    EXPECT_EQ(FeedAll(r, "VER 1 MSNP11 CVR0\r\nCHG  NLN\r\n\r\n"),
              (std::vector<std::string>{"VER|1|MSNP11|CVR0", "CHG||NLN", ""}));
    EXPECT_EQ(r.Token(5).Sv(), "");
}

TEST(MsnLineReader, LineCompletesOnlyAtCrLf) {
    MsnLineReader r(int64_t{64} * 1024);
    EXPECT_EQ(FeedAll(r, "A\nB\rC\r\n"), (std::vector<std::string>{"A\nB\rC"}));
}

TEST(MsnLineReader, LongLineIsCutTo599BytesAndStillCompletes) {
    MsnLineReader r(int64_t{64} * 1024);
    const std::string long_line = "MSG " + std::string(696, 'x');  // 700 bytes
    const auto lines = FeedAll(r, long_line + "\r\nNLN 1\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "MSG|" + std::string(595, 'x'));
    EXPECT_EQ(lines[1], "NLN|1");
}

TEST(MsnLineReader, PayloadFollowsTheAnnouncedLengthAndKeepsItsLine) {
    MsnLineReader r(int64_t{64} * 1024);
    const auto out = FeedAll(r, "UBX bob@x 13\r\n<PSM>hi</PSM>ILN 5\r\n");
    EXPECT_EQ(out, (std::vector<std::string>{"UBX|bob@x|13", "payload:<PSM>hi</PSM> for bob@x",
                                             "ILN|5"}));
}

TEST(MsnLineReader, OversizedPayloadIsCountedButNotKept) {
    // Of the 10 announced bytes 4 are kept and 6 are only counted. Without counting them, the
    // leftover digits would run into the NLN line.
    MsnLineReader r(4);
    const auto out = FeedAll(r, "UBX a 10\r\n0123456789NLN\r\n");
    EXPECT_EQ(out, (std::vector<std::string>{"UBX|a|10", "payload:0123 for a", "NLN"}));
}

TEST(MsnLineReader, ZeroOrNegativeLengthStartsNoPayload) {
    MsnLineReader r(64);
    // The byte after such a line must already belong to the next line.
    EXPECT_EQ(FeedAll(r, "UBX a 0\r\nUBX b -3\r\nNLN\r\n"),
              (std::vector<std::string>{"UBX|a|0", "UBX|b|-3", "NLN"}));
}

}  // namespace
}  // namespace quillo::msn
