/*
 * Drives SaslExchange through whole SCRAM-SHA-1 and PLAIN logins, and checks how mechanisms are
 * chosen and named. The ScramExchange fixture runs each exchange up to the client's proof, so its
 * tests start where only the server's signature is outstanding. Payloads pass in and out in
 * base64, just as the elements hold them. The other tests build their own exchanges or call the
 * static functions, so no state is shared between tests.
 */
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
    // The order matters: BeginScram leaves the client's first message in Output, and OnChallenge
    // replaces it with the proof. The fixed nonce makes that proof reproducible. A failed ASSERT
    // in SetUp keeps the test body from running on a half-made exchange.
    void SetUp() override {
        ASSERT_TRUE(exchange_.BeginScram(kMechanismScramSha1, "user", "fyko+d2lbbFgONRv9qkxdawL"));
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

// A server may send its signature as one more challenge. The client then has nothing left to say,
// so Output must be empty, and the empty success counts only because the signature was checked
// before it.
TEST_F(ScramExchange, TheServerSignatureAsALastChallenge) {
    EXPECT_EQ(exchange_.OnChallenge(kServerFinal, "pencil"), Result::kContinue);
    EXPECT_TRUE(exchange_.Output().IsEmpty());
    EXPECT_EQ(exchange_.OnSuccess(""), Result::kDone);
}

TEST_F(ScramExchange, ASuccessWithoutTheRightSignatureFails) {
    EXPECT_EQ(exchange_.OnSuccess(kWrongFinal), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnSuccess(""), Result::kServerNotVerified);
    // In XMPP "=" stands for a payload of zero length, so it is well formed but still lacks the
    // signature.
    EXPECT_EQ(exchange_.OnSuccess("="), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnChallenge(kWrongFinal, "pencil"), Result::kServerNotVerified);
    EXPECT_EQ(exchange_.OnSuccess("not base64"), Result::kMalformed);
}

TEST(SaslExchangeTest, ChallengesThatDoNotFit) {
    SaslExchange exchange;
    ASSERT_TRUE(exchange.BeginScram(kMechanismScramSha1, "user", "fyko+d2lbbFgONRv9qkxdawL"));
    // A success before the client has proved anything proves nothing about the server.
    EXPECT_EQ(exchange.OnSuccess(kServerFinal), Result::kServerNotVerified);
    // The "!" is outside the base64 alphabet.
    EXPECT_EQ(exchange.OnChallenge("cj1h!", "pencil"), Result::kMalformed);
    // 1400 is a multiple of four, so this is well-formed base64 for 1050 zero bytes: it is not the
    // encoding that makes it fail.
    EXPECT_EQ(exchange.OnChallenge(std::string(1400, 'A'), "pencil"), Result::kMalformed);
    EXPECT_EQ(exchange.OnChallenge("", "pencil"), Result::kMalformed);
}

TEST(SaslExchangeTest, PlainSaysEverythingAtOnce) {
    SaslExchange exchange;
    ASSERT_TRUE(exchange.Begin(kMechanismPlain, "me", "secret"));
    EXPECT_EQ(exchange.MechanismName().ToStd(), "PLAIN");
    EXPECT_EQ(exchange.Output().ToStd(), "AG6yXJObC5PqwO==");  // "\0me\0secret"
    // "YQ==" is good base64. It is refused because PLAIN has no step that answers a challenge.
    EXPECT_EQ(exchange.OnChallenge("YQ==", "secret"), Result::kMalformed);
    // PLAIN carries no server signature, so an empty success is enough here, unlike with SCRAM.
    EXPECT_EQ(exchange.OnSuccess(""), Result::kDone);
    // 0 is what Choose returns when nothing fits, and Begin must not start on it.
    EXPECT_FALSE(SaslExchange().Begin(0, "me", "secret"));
}

// Binding outranks the hash: SCRAM-SHA-1-PLUS wins over plain SCRAM-SHA-256 when the stream can be
// bound. PLAIN is taken only on an encrypted stream and only when no SCRAM is offered.
TEST(SaslExchangeTest, TheStrongestMechanismThatMayBeUsed) {
    constexpr uint32_t kScram = kMechanismScramSha1 | kMechanismScramSha256;
    constexpr uint32_t kAll = kScram | kMechanismsPlus | kMechanismPlain;
    const struct {
        uint32_t offered;
        bool encrypted;
        bool can_bind;
        uint32_t chosen;
    } cases[] = {
        {kAll, true, true, kMechanismScramSha256Plus},
        {kMechanismScramSha1Plus | kScram, true, true, kMechanismScramSha1Plus},
        {kScram | kMechanismPlain, true, true, kMechanismScramSha256},
        {kScram | kMechanismPlain, false, false, kMechanismScramSha256},
        {kMechanismScramSha1 | kMechanismPlain, false, false, kMechanismScramSha1},
        {kMechanismScramSha1 | kMechanismPlain, true, false, kMechanismScramSha1},
        {kMechanismPlain, true, false, kMechanismPlain},
        {kMechanismPlain, false, false, 0},
        {0, true, true, 0},
        // A -PLUS offered over TLS that cannot be bound: nothing weaker.
        {kAll, true, false, 0},
        {kMechanismScramSha1Plus | kMechanismPlain, true, false, 0},
        // In clear there is no TLS to bind to.
        {kMechanismsPlus | kMechanismScramSha1, false, false, kMechanismScramSha1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offered);
        SCOPED_TRACE(c.encrypted);
        EXPECT_EQ(SaslExchange::Choose(c.offered, c.encrypted, c.can_bind), c.chosen);
    }
}

TEST(SaslExchangeTest, NamesAndBindingsOfTheMechanisms) {
    // The round trip from name to bit and back fails if either function lacks a mechanism or mixes
    // up two of them.
    for (const char* name :
         {"SCRAM-SHA-256-PLUS", "SCRAM-SHA-1-PLUS", "SCRAM-SHA-256", "SCRAM-SHA-1", "PLAIN"})
        EXPECT_EQ(
            SaslExchange::NameOf(SaslExchange::MechanismOf(StrView8::FromCString(name))).ToStd(),
            name);
    EXPECT_EQ(SaslExchange::MechanismOf("DIGEST-MD5"), 0u);
    const ScramBinding binding{"tls-exporter", "01234567890123456789012345678901"};
    SaslExchange plus;
    EXPECT_FALSE(plus.BeginScram(kMechanismScramSha256Plus, "me", "abc"));  // no binding
    // The refused start above does not spoil the object: it can begin again once it has a binding.
    ASSERT_TRUE(plus.BeginScram(kMechanismScramSha256Plus, "me", "abc", binding));
    EXPECT_EQ(plus.MechanismName().ToStd(), "SCRAM-SHA-256-PLUS");
    // A binding and a -PLUS mechanism go together: either one without the other is refused.
    EXPECT_FALSE(SaslExchange().BeginScram(kMechanismScramSha256, "me", "abc", binding));
    EXPECT_FALSE(SaslExchange().BeginScram(kMechanismPlain, "me", "abc"));
}

}  // namespace
}  // namespace quillo::xmpp
