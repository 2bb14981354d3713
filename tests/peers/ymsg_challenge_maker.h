// Valid YMSG login challenges made the way the service makes them: choose a key, a count and a
// depth, put the key and MD5(key, count, depth) into 20 bytes, and encode those backwards through
// the client's decoding steps (byte pairs into 1-3 values, the backward mixing undone, values as
// letter-and-operator characters).
#pragma once

#include <cstdint>
#include <string>

#include "protocols/yahoo/yahoo_auth.h"

namespace quillo::peers {

struct YmsgChallengePlan {
    YahooKey key{};
    int32_t depth = 0;
    int32_t count = 0;
};

struct YmsgChallengeStyle {
    bool parentheses = false;     // sprinkle '(' and ')' that the decoding skips
    bool repeat_letters = false;  // write the letter before every operator, even when unchanged
    int32_t extra_operators = 0;  // operator characters appended after the encoded ones
};

std::string MakeYmsgChallenge(const YmsgChallengePlan& plan, const YmsgChallengeStyle& style = {});

// The two answers the server expects for a plan.
struct YmsgExpectedAnswers {
    std::string plain;  // key 6
    std::string crypt;  // key 96
};
YmsgExpectedAnswers ExpectedYmsgAnswers(const YmsgChallengePlan& plan, std::string_view password);

}  // namespace quillo::peers
