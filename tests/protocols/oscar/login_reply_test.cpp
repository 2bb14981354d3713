/*
 * Checks the login secrets and the parsing of the server's login reply. RoastIcqPassword and
 * AolLoginDigest are compared with values built up by hand. ParseLoginReply is run on TLV strings
 * holding login (1), address (5) and cookie (6), first for the result each order gives, then for
 * the host, port and cookie it extracts.
 */
#include "protocols/oscar/login_reply.h"

#include <gtest/gtest.h>

#include "core/crypto/md5.h"
#include "oscar_test_support.h"
#include "protocols/oscar/login_secrets.h"

namespace quillo::oscar {
namespace {

using test::Tlv;
using Result = LoginReply::Result;

TEST(IcqRoasting, UsesTableBytesByPositionModulo15) {
    EXPECT_EQ(RoastIcqPassword("secret"), test::Bytes({'s' ^ 0xF3, 'e' ^ 0x26, 'c' ^ 0x81,
                                                       'r' ^ 0xC4, 'e' ^ 0x39, 't' ^ 0x86}));
    // XOR with zero leaves the table byte itself, so this input shows the table directly; position
    // 15 wraps to 15 % 15 = 0.
    const std::string sixteen(16, '\0');
    const std::string roasted = RoastIcqPassword(sixteen);
    EXPECT_EQ(static_cast<uint8_t>(roasted[14]), 0x95);  // table byte 14
    EXPECT_EQ(static_cast<uint8_t>(roasted[15]), 0xF3);  // byte 0 again; 0x7C is never used
}

TEST(AolLoginDigest, HashesKeyRawPasswordDigestAndServiceText) {
    const Md5Digest inner = Md5Raw(std::string_view("pass"));
    std::string input = "KEY";
    // The inner digest goes in as its 16 raw bytes, not as hex text, and nothing separates the
    // parts: 3 + 16 + 26 = 45 bytes are hashed.
    input.append(reinterpret_cast<const char*>(inner.data()), inner.size());
    input += "AOL Instant Messenger (SM)";
    EXPECT_EQ(AolLoginDigest("KEY", "pass"), Md5Raw(input));
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The TLVs need a std::string because their two-byte types and lengths contain zero bytes.
struct ReplyCase {
    const char* name;
    std::string tlvs;
    Result result;
};

class LoginReplyOrder : public ::testing::TestWithParam<ReplyCase> {};

const std::string kCookie(256, 'k');

// The TLVs are expected in the order 1, 5, 6, and the result names the first one missing at its
// turn. ErrorBeforeAddress therefore gives kNoAddress although an address comes later. The three
// kBadAddress cases carry a login and a cookie, so the address alone decides.
INSTANTIATE_TEST_SUITE_P(
    Orders, LoginReplyOrder,
    ::testing::Values(
        ReplyCase{"Plain", Tlv(1, "me") + Tlv(5, "host:5190") + Tlv(6, kCookie), Result::kOk},
        ReplyCase{"Leading8ESkipped",
                  Tlv(0x8E, "x") + Tlv(1, "me") + Tlv(5, "host:5190") + Tlv(6, kCookie),
                  Result::kOk},
        ReplyCase{"ErrorBeforeAddress", Tlv(1, "me") + Tlv(8, "\x00\x05") + Tlv(5, "host:5190"),
                  Result::kNoAddress},
        ReplyCase{"NoLogin", Tlv(5, "host:5190") + Tlv(6, kCookie), Result::kNoLogin},
        ReplyCase{"NoCookieAfterAddress", Tlv(1, "me") + Tlv(5, "host:5190") + Tlv(7, "x"),
                  Result::kNoCookie},
        ReplyCase{"AddressWithoutColon", Tlv(1, "me") + Tlv(5, "host") + Tlv(6, kCookie),
                  Result::kBadAddress},
        ReplyCase{"PortNotANumber", Tlv(1, "me") + Tlv(5, "host:51x0") + Tlv(6, kCookie),
                  Result::kBadAddress},
        ReplyCase{"EmptyHost", Tlv(1, "me") + Tlv(5, ":5190") + Tlv(6, kCookie),
                  Result::kBadAddress},
        ReplyCase{"Empty", "", Result::kNoLogin}),
    [](const auto& info) { return info.param.name; });

TEST_P(LoginReplyOrder, GivesItsResult) {
    const ByteReader body(GetParam().tlvs);
    EXPECT_EQ(ParseLoginReply(body, 0).result, GetParam().result);
}

TEST(LoginReply, TakesHostBeforeTheLastColonAndTheWholeCookie) {
    for (const size_t length : {size_t{3}, size_t{256}, size_t{700}}) {
        SCOPED_TRACE(length);
        const std::string cookie(length, 'k');
        // The host has colons of its own, so splitting at the first one would break it. The tail
        // is not a TLV; it shows that the cookie ends where its length says.
        const std::string tlvs = Tlv(1, "me") + Tlv(5, "[::1]:5191") + Tlv(6, cookie) + "tail";
        const LoginReply reply = ParseLoginReply(ByteReader(tlvs), 0);
        ASSERT_EQ(reply.result, Result::kOk);
        EXPECT_EQ(reply.host.Sv(), "[::1]");
        EXPECT_EQ(reply.port, 5191);
        EXPECT_EQ(reply.cookie, cookie);  // neither cut nor run on into what follows
    }
}

TEST(LoginReply, CookieCutOffByTheEndOfTheFrameIsNoCookie) {
    // The cookie's TLV header is written by hand so that it can claim 256 bytes while three
    // follow.
    const std::string tlvs = Tlv(1, "me") + Tlv(5, "h:1") + test::U16(6) + test::U16(256) + "abc";
    EXPECT_EQ(ParseLoginReply(ByteReader(tlvs), 0).result, Result::kNoCookie);
}

}  // namespace
}  // namespace quillo::oscar
