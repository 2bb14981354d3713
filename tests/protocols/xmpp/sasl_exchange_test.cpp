#include "protocols/xmpp/sasl_exchange.h"

#include <gtest/gtest.h>

#include <string>

#include "protocols/xmpp/xmpp_features.h"

namespace quillo::xmpp {
namespace {

using Result = SaslExchange::Result;

// The RFC 5802 example in base64, as the elements carry it.
const std::string kClientFirst = "biwsbj11c2VyLHI9ZnlrbytkMmxiYkZnT05Sdjlxa3hkYXdM";
const std::string kServerFirst =
    "cj1meWtvK2QybGJiRmdPTlJ2OXFreGRhd0wzcmZjTkhZSlkxWlZ2V1ZzN2oscz1RU1hDUitRNnNlazhiZjkyLGk9NDA5"
    "Ng==";
const std::string kClientFinal =
    "Yz1iaXdzLHI9ZnlrbytkMmxiYkZnT05Sdjlxa3hkYXdMM3JmY05IWUpZMVpWdldWczdqLHA9djBYOHYzQnoyVDBDSkdi"
    "SlF5RjBYK0hJNFRzPQ==";
const std::string kServerFinal = "dj1ybUY5cHFWOFM3c3VBb1pXamE0ZEpSa0ZzS1E9";
// "v=" with a signature of twenty zero bytes.
const std::string kWrongFinal = "dj1BQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUFBQUE9";

class ScramExchange : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(exchange_.BeginScram("user", "fyko+d2lbbFgONRv9qkxdawL"));
        ASSERT_EQ(exchange_.MechanismName().ToStd(), "SCRAM-SHA-1");
        ASSERT_EQ(exchange_.Output().ToStd(), kClientFirst);
        ASSERT_EQ(exchange_.OnChallenge(kServerFirst, "pencil"), Result::kContinue);
        ASSERT_EQ(exchange_.Output().ToStd(), kClientFinal);
    }
    SaslExchange exchange_;
};

TEST_F(ScramExchange, TheServerSignatureInTheSuccess) {
    EXPECT_EQ(exchange_.OnSuccess(kServerFinal), Result::kDone);
}

TEST_F(ScramExchange, TheServerSignatureAsALastChallenge) {
    EXPECT_EQ(exchange_.OnChallenge(kServerFinal, "pencil"), Result::kContinue);
    EXPECT_TRUE(exchange_.Output().IsEmpty());
    EXPECT_EQ(exchange_.OnSuccess(""), Result::kDone);
}

TEST_F(ScramExchange, ASuccessWithoutTheRightSignatureFails) {
    EXPECT_EQ(exchange_.OnSuccess(kWrongFinal), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnSuccess(""), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnSuccess("="), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnChallenge(kWrongFinal, "pencil"), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnSuccess("not base64"), Result::kMalformed);
}

TEST(SaslExchangeTest, ChallengesThatDoNotFit) {
    SaslExchange exchange;
    ASSERT_TRUE(exchange.BeginScram("user", "fyko+d2lbbFgONRv9qkxdawL"));
    // A success before the client has proved anything proves nothing about the server.
    EXPECT_EQ(exchange.OnSuccess(kServerFinal), Result::kServerNotVerified);
    EXPECT_EQ(exchange.OnChallenge("cj1h!", "pencil"), Result::kMalformed);
    EXPECT_EQ(exchange.OnChallenge(std::string(1400, 'A'), "pencil"), Result::kMalformed);
    EXPECT_EQ(exchange.OnChallenge("", "pencil"), Result::kMalformed);
}

TEST(SaslExchangeTest, PlainSaysEverythingAtOnce) {
    SaslExchange exchange;
    ASSERT_TRUE(exchange.Begin(kMechanismPlain, "me", "secret"));
    EXPECT_EQ(exchange.MechanismName().ToStd(), "PLAIN");
    EXPECT_EQ(exchange.Output().ToStd(), "AG1lAHNlY3JldA==");  // "\0me\0secret"
    EXPECT_EQ(exchange.OnChallenge("YQ==", "secret"), Result::kMalformed);
    EXPECT_EQ(exchange.OnSuccess(""), Result::kDone);
    EXPECT_FALSE(SaslExchange().Begin(0, "me", "secret"));
}

TEST(SaslExchangeTest, ScramWheneverOfferedPlainOnlyEncrypted) {
    constexpr uint32_t kBoth = kMechanismScramSha1 | kMechanismPlain;
    EXPECT_EQ(SaslExchange::Choose(kBoth, false), kMechanismScramSha1);
    EXPECT_EQ(SaslExchange::Choose(kBoth, true), kMechanismScramSha1);
    EXPECT_EQ(SaslExchange::Choose(kMechanismPlain, true), kMechanismPlain);
    EXPECT_EQ(SaslExchange::Choose(kMechanismPlain, false), 0u);
    EXPECT_EQ(SaslExchange::Choose(0, true), 0u);
}

}  // namespace
}  // namespace quillo::xmpp
