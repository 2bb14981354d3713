/*
 * Checks ParseHttpResponses against whole answers held in memory, comparing the headers reported
 * for each response with an expected list. Parse drives the table of cases and the capacity test,
 * turning each callback's header list into plain string pairs. The last test calls the parser
 * directly because it needs Find on the list itself, which it can query only inside the callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "net/http/http_response_parser.h"

namespace quillo::net {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

std::vector<Headers> Parse(const std::string& answer) {
    std::vector<Headers> responses;
    HttpHeaderList list;
    // One list serves all responses of an answer, so its headers are copied out here before the
    // parser moves on to the next response.
    const int32_t count = ParseHttpResponses(answer, list, [&](const HttpHeaderList& headers) {
        Headers copy;
        for (int32_t i = 0; i < headers.Count(); ++i)
            copy.emplace_back(headers.At(i).name.ToStd(), headers.At(i).value.ToStd());
        responses.push_back(copy);
    });
    // The returned count has to agree with the number of callbacks: 2 for two responses in a row,
    // 0 for an empty answer.
    EXPECT_EQ(count, static_cast<int32_t>(responses.size()));
    return responses;
}

struct ParseCase {
    const char* name;
    std::string answer;
    std::vector<Headers> responses;
};

class HttpParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(HttpParseTest, FindsEachResponseAndItsHeaders) {
    EXPECT_EQ(Parse(GetParam().answer), GetParam().responses);
}

// Ends with the blank line, so whatever a case appends comes right after the header block:
// "<html>" is a body, another status line is the next response.
const std::string kRedirect = "HTTP/1.1 302 Found\r\nLocation: x\r\nServer: s\r\n\r\n";

// An expected {{}} is one response without headers, while {} is no response at all. The separator
// is a colon and one space, so "B:  two words " keeps its second space in the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, HttpParseTest,
    ::testing::Values(
        ParseCase{"HeadersInOrder", kRedirect + "<html>", {{{"Location", "x"}, {"Server", "s"}}}},
        ParseCase{
            "LeadingLineEnds", "\r\n\r\n  " + kRedirect, {{{"Location", "x"}, {"Server", "s"}}}},
        ParseCase{"TwoResponsesFirstWithoutBody",
                  kRedirect + "HTTP/1.1 200 OK\r\nA: 1\r\n\r\n",
                  {{{"Location", "x"}, {"Server", "s"}}, {{"A", "1"}}}},
        ParseCase{"ResponseAfterABodyIsNotReached",
                  kRedirect + "body\r\nHTTP/1.1 200 OK\r\nA: 1\r\n\r\n",
                  {{{"Location", "x"}, {"Server", "s"}}}},
        ParseCase{"NoHeaders", "HTTP/1.0 204 No Content\r\n\r\n", {{}}},
        ParseCase{"EmptyAndSpacedValues",
                  "HTTP/1.1 200 OK\r\nA: \r\nB:  two words \r\n\r\n",
                  {{{"A", ""}, {"B", " two words "}}}},
        ParseCase{"LineWithoutSeparatorRunsIntoTheNext",
                  "HTTP/1.1 200 OK\r\nBroken\r\nA: 1\r\n\r\n",
                  {{{"Broken\r\nA", "1"}}}},
        ParseCase{"ColonWithoutSpaceIsNoSeparator",
                  "HTTP/1.1 200 OK\r\nA:1\r\nB: 2\r\n\r\n",
                  {{{"A:1\r\nB", "2"}}}},
        ParseCase{"BareLineFeedsKeepNamesWhole",
                  "HTTP/1.1 200 OK\r\nA: 1\nB: 2\n\r\n",
                  {{{"A", "1"}, {"B", "2"}}}},
        ParseCase{"CutOffBlockKeepsWhatWasRead",
                  "HTTP/1.1 200 OK\r\nA: 1\r\nB: tr",
                  {{{"A", "1"}, {"B", "tr"}}}},
        ParseCase{"CutOffAfterTheName", "HTTP/1.1 200 OK\r\nA: 1\r\nLocat", {{{"A", "1"}}}},
        ParseCase{"StatusLineWithoutEnd", "HTTP/1.1 200 OK", {}},
        ParseCase{"NotHttp", "SMTP ready\r\n\r\n", {}}, ParseCase{"TooShort", "\r\nHTT", {}},
        ParseCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpParse, CutsNamesAndValuesToTheirCapacities) {
    // Ten characters more than the 300 that are kept. The short value behind it shows that parsing
    // resumes at the separator and not where the name was cut.
    const std::string name(310, 'n');
    const std::string value(HttpHeaderList::kValueCapacity + 100, 'v');
    const auto responses =
        Parse("HTTP/1.1 200 OK\r\n" + name + ": short\r\nLocation: " + value + "\r\n\r\n");
    ASSERT_EQ(responses.size(), 1u);
    ASSERT_EQ(responses[0].size(), 2u);
    EXPECT_EQ(responses[0][0].first, std::string(300, 'n'));
    EXPECT_EQ(responses[0][1], (std::pair<std::string, std::string>{
                                   "Location", std::string(HttpHeaderList::kValueCapacity, 'v')}));
}

TEST(HttpParse, FindReturnsTheFirstHeaderOfExactlyThatName) {
    HttpHeaderList list;
    std::string location;
    // The lower-case name comes first and must be passed over, which makes b, not c, the first
    // exact match.
    ParseHttpResponses("HTTP/1.1 200 OK\r\nlocation: a\r\nLocation: b\r\nLocation: c\r\n\r\n", list,
                       [&](const HttpHeaderList& headers) {
                           const HttpHeader* found = headers.Find("Location");
                           // A failed ASSERT leaves only the lambda; location then stays empty, so
                           // the check after the call fails too.
                           ASSERT_NE(found, nullptr);
                           location = found->value.ToStd();
                           EXPECT_EQ(headers.Find("Authentication-Info"), nullptr);
                       });
    EXPECT_EQ(location, "b");
}

}  // namespace
}  // namespace quillo::net
