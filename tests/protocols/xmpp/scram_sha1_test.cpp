/*
 * Checks ScramSha1Client, a SCRAM client tied to SHA-1, whose constructor takes just a user name
 * and a nonce. The tests walk the exchange in its required order, from the client's first message
 * through the server's answer to the check of the server's signature. Around the published example
 * they set wrong signatures, malformed server messages and unusable names and nonces. Each test
 * makes its own clients, so the shared constants are the only thing they have in common.
 */
#include "protocols/xmpp/scram_sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace quillo::xmpp {
namespace {

// RFC 5802, section 5: user "user", password "pencil".
const std::string kClientNonce = "fyko+d2lbbFgONRv9qkxdawL";
// The r= value is the client's nonce with the server's own part appended. The salt in s= is base64
// and the count in i= is decimal.
const std::string kServerFirst =
    "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096";
const std::string kClientFinal =
    "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=";
const std::string kServerFinal = "v=rmF9pqV8S7suAoZWja4dJRkFsKQ=";

TEST(ScramSha1, TheRfcExample) {
    ScramSha1Client scram("user", kClientNonce);
    ASSERT_TRUE(scram.Valid());
    EXPECT_EQ(scram.ClientFirst().ToStd(), "n,,n=user,r=" + kClientNonce);
    ASSERT_TRUE(scram.TakeServerFirst(kServerFirst, "pencil"));
    EXPECT_EQ(scram.ClientFinal().ToStd(), kClientFinal);
    EXPECT_TRUE(scram.VerifyServerFinal(kServerFinal));
    // Extensions may follow the signature, and the same signature may be checked more than once.
    EXPECT_TRUE(scram.VerifyServerFinal(kServerFinal + ",x=an-extension"));
}

TEST(ScramSha1, ServerFinalMessagesThatFail) {
    ScramSha1Client scram("user", kClientNonce);
    EXPECT_FALSE(scram.VerifyServerFinal(kServerFinal));  // nothing computed yet
    ASSERT_TRUE(scram.TakeServerFirst(kServerFirst, "pencil"));
    // Refused messages leave the expected signature in place, so the cases can share a client. 20
    // bytes of SHA-1 take 27 characters and one "=": one "=" fewer or more is not base64, and 24
    // characters give only 18 bytes.
    for (const std::string& bad : {
             std::string("v=AAAAAAAAAAAAAAAAAAAAAAAAAAA="),  // another signature
             std::string("e=invalid-proof"),
             std::string("v=rmF9pqV8S7suAoZWja4dJRkFsKQ"),         // not base64
             std::string("v=rmF9pqV8S7suAoZWja4dJRkFsKQ=="),       // not base64 either
             std::string("v=rmF9pqV8S7suAoZWja4dJRkF"),            // too short
             std::string("v=") + "rmF9pqV8S7suAoZWja4dJRkFsKQ=,",  // a trailing comma
             std::string("x=1,v=rmF9pqV8S7suAoZWja4dJRkFsKQ="),
             std::string(""),
         }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(scram.VerifyServerFinal(bad));
    }
    // The same exchange with another password gives another proof, and the right signature
    // of the first no longer fits.
    ASSERT_TRUE(scram.TakeServerFirst(kServerFirst, "pencil2"));
    EXPECT_NE(scram.ClientFinal().ToStd(), kClientFinal);
    EXPECT_FALSE(scram.VerifyServerFinal(kServerFinal));
}

TEST(ScramSha1, ServerFirstMessagesAreCheckedStrictly) {
    // Each part is good by itself, so a case that joins them in the wrong order fails by the order
    // alone.
    const std::string nonce = "r=" + kClientNonce + "3rfcNHYJY1ZVvWVs7j";
    const std::string salt = "s=QSXCR+Q6sek8bf92";
    // Numbers are read strictly: 4096 and 100000 pass, while 4095, 100001, "04096", "+4096" and
    // "4096x" do not. Extensions are allowed only after the count, and need a letter as name. A
    // message starting with "m=" demands an extension the client does not know, so it must be
    // refused.
    struct Case {
        const char* what;
        std::string message;
        bool accepted;
    } cases[] = {
        {"the example", kServerFirst, true},
        {"an extension after the count", kServerFirst + ",x=whatever", true},
        {"the bounds of the count", nonce + "," + salt + ",i=100000", true},
        {"a nonce that does not extend the client's",
         "r=fyko+d2lbbFgONRv9qkxdawX3rfc," + salt + ",i=4096", false},
        {"the client's nonce alone", "r=" + kClientNonce + "," + salt + ",i=4096", false},
        {"a control character in the nonce", nonce + "\x01," + salt + ",i=4096", false},
        {"a mandatory extension", "m=ext," + kServerFirst, false},
        {"attributes out of order", salt + "," + nonce + ",i=4096", false},
        {"no count", nonce + "," + salt, false},
        {"no salt", nonce + ",i=4096", false},
        {"an empty salt", nonce + ",s=,i=4096", false},
        {"a salt that is not base64", nonce + ",s=QSXCR+Q6sek8bf9,i=4096", false},
        {"a salt beyond its limit", nonce + ",s=" + std::string(172, 'A') + ",i=4096", false},
        {"too few iterations", nonce + "," + salt + ",i=4095", false},
        {"too many iterations", nonce + "," + salt + ",i=100001", false},
        {"a count far too large", nonce + "," + salt + ",i=99999999999", false},
        {"a leading zero", nonce + "," + salt + ",i=04096", false},
        {"a sign", nonce + "," + salt + ",i=+4096", false},
        {"a count with letters", nonce + "," + salt + ",i=4096x", false},
        {"an empty count", nonce + "," + salt + ",i=", false},
        {"a trailing comma", kServerFirst + ",", false},
        {"a malformed extension", kServerFirst + ",=x", false},
        {"an extension with a digit for a name", kServerFirst + ",1=x", false},
        {"a message beyond its limit", kServerFirst + ",x=" + std::string(1024, 'a'), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with a client that has no final message yet, which the check of
        // ClientFinal below relies on.
        ScramSha1Client scram("user", kClientNonce);
        EXPECT_EQ(scram.TakeServerFirst(c.message, "pencil"), c.accepted);
        // A refusal must leave nothing that could be sent: the final message is there only after
        // an accepted case.
        EXPECT_EQ(scram.ClientFinal().IsEmpty(), !c.accepted);
    }
}

TEST(ScramSha1, UserNamesAreEscapedAndNoncesChecked) {
    // Without the escapes the name "a,b=c" would read as the end of n= and a new attribute b=.
    ScramSha1Client scram("a,b=c", "abc");
    EXPECT_EQ(scram.ClientFirst().ToStd(), "n,,n=a=2Cb=3Dc,r=abc");
    EXPECT_FALSE(ScramSha1Client("user", "a,b").Valid());
    EXPECT_FALSE(ScramSha1Client("user", "").Valid());
    EXPECT_FALSE(ScramSha1Client("user", "a b").Valid());
    EXPECT_FALSE(ScramSha1Client("user", std::string(65, 'n')).Valid());
    EXPECT_FALSE(ScramSha1Client(std::string(101, 'u'), "abc").Valid());
    // The nonce "a,b" would also split the r= attribute of the answer, so the exchange must not go
    // on with it.
    ScramSha1Client invalid("user", "a,b");
    EXPECT_FALSE(invalid.TakeServerFirst("r=a,bc,s=QSXCR+Q6sek8bf92,i=4096", "pencil"));
}

TEST(ScramSha1, NoncesAreFreshRandomText) {
    StrBuf8<ScramSha1Client::kMaxNonce> first;
    StrBuf8<ScramSha1Client::kMaxNonce> second;
    ASSERT_TRUE(ScramSha1Client::MakeNonce(first));
    ASSERT_TRUE(ScramSha1Client::MakeNonce(second));
    // The length is fixed at 24, and the result must itself be valid as a client nonce.
    EXPECT_EQ(first.Length(), 24);
    EXPECT_NE(first.ToStd(), second.ToStd());
    EXPECT_TRUE(ScramSha1Client("user", first).Valid());
}

}  // namespace
}  // namespace quillo::xmpp
