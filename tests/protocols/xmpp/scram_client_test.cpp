/*
 * Checks ScramClient on bare SCRAM messages, without the base64 wrapping or the XML around them.
 * An exchange goes from ClientFirst through TakeServerFirst, which takes the password and computes
 * both the proof and the expected server signature, to ClientFinal and VerifyServerFinal. The
 * published examples for SHA-1 and SHA-256 fix the exact bytes, and tables of damaged messages fix
 * what must be refused. Channel binding is tested last, as it changes the header and the final
 * message.
 */
#include "protocols/xmpp/scram_client.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/base64.h"

namespace quillo::xmpp {
namespace {

// RFC 5802, section 5: user "user", password "pencil".
const std::string kClientNonce = "fyko+d2lbbFgONRv9qkxdawL";
const std::string kServerFirst =
    "r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,s=QSXCR+Q6sek8bf92,i=4096";
// The c= value is the base64 of the header that opens the client's first message, here "n,,". The
// r= value repeats the server's whole nonce, not just the client's part.
const std::string kClientFinal =
    "c=biws,r=fyko+d2lbbFgONRv9qkxdawL3rfcNHYJY1ZVvWVs7j,p=v0X8v3Bz2T0CJGbJQyF0X+HI4Ts=";
const std::string kServerFinal = "v=rmF9pqV8S7suAoZWja4dJRkFsKQ=";

TEST(Scram, TheRfcExample) {
    ScramClient scram(ScramHash::kSha1, "user", kClientNonce);
    ASSERT_TRUE(scram.Valid());
    EXPECT_EQ(scram.ClientFirst().ToStd(), "n,,n=user,r=" + kClientNonce);
    ASSERT_TRUE(scram.TakeServerFirst(kServerFirst, "pencil"));
    EXPECT_EQ(scram.ClientFinal().ToStd(), kClientFinal);
    EXPECT_TRUE(scram.VerifyServerFinal(kServerFinal));
    // Checking does not use up the signature, so it can be repeated, and a well-formed extension
    // after it is ignored.
    EXPECT_TRUE(scram.VerifyServerFinal(kServerFinal + ",x=an-extension"));
}

TEST(Scram, ServerFinalMessagesThatFail) {
    ScramClient scram(ScramHash::kSha1, "user", kClientNonce);
    EXPECT_FALSE(scram.VerifyServerFinal(kServerFinal));  // nothing computed yet
    ASSERT_TRUE(scram.TakeServerFirst(kServerFirst, "pencil"));
    // One client serves all the cases, since a refused message changes nothing that a later check
    // needs. A SHA-1 signature is 20 bytes, so exactly 28 base64 characters with one "=". The 24
    // characters of the short case decode well, but only to 18 bytes. The signature must also be
    // the first attribute.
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

TEST(Scram, ServerFirstMessagesAreCheckedStrictly) {
    // The valid parts, from which most cases are built with one thing wrong. The server's nonce
    // must start with the client's and add something to it.
    const std::string nonce = "r=" + kClientNonce + "3rfcNHYJY1ZVvWVs7j";
    const std::string salt = "s=QSXCR+Q6sek8bf92";
    // The count is accepted from 4096 to 100000, and the cases step just outside on both sides.
    // 99999999999 does not fit into 32 bits and must be refused, not wrapped into range. The salt
    // of 172 characters is valid base64 for 129 bytes, so it fails by its size, while the one of
    // 15 characters fails by its encoding.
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
        // A new client for each case, so that the final message of an accepted case cannot hide a
        // later refusal.
        ScramClient scram(ScramHash::kSha1, "user", kClientNonce);
        EXPECT_EQ(scram.TakeServerFirst(c.message, "pencil"), c.accepted);
        // No proof may be made from a refused message: ClientFinal stays empty exactly when
        // TakeServerFirst fails.
        EXPECT_EQ(scram.ClientFinal().IsEmpty(), !c.accepted);
    }
}

TEST(Scram, UserNamesAreEscapedAndNoncesChecked) {
    // A comma separates attributes, so in a user name "," becomes "=2C" and "=" becomes "=3D".
    ScramClient scram(ScramHash::kSha1, "a,b=c", "abc");
    EXPECT_EQ(scram.ClientFirst().ToStd(), "n,,n=a=2Cb=3Dc,r=abc");
    // Nonces are refused instead of escaped: a comma, a space, no text at all or 65 characters
    // make the client invalid, as does a user name of 101 characters.
    EXPECT_FALSE(ScramClient(ScramHash::kSha1, "user", "a,b").Valid());
    EXPECT_FALSE(ScramClient(ScramHash::kSha1, "user", "").Valid());
    EXPECT_FALSE(ScramClient(ScramHash::kSha1, "user", "a b").Valid());
    EXPECT_FALSE(ScramClient(ScramHash::kSha1, "user", std::string(65, 'n')).Valid());
    EXPECT_FALSE(ScramClient(ScramHash::kSha1, std::string(101, 'u'), "abc").Valid());
    ScramClient invalid(ScramHash::kSha1, "user", "a,b");
    // An invalid client must also refuse to go on, even if its caller did not ask Valid first.
    EXPECT_FALSE(invalid.TakeServerFirst("r=a,bc,s=QSXCR+Q6sek8bf92,i=4096", "pencil"));
}

TEST(Scram, NoncesAreFreshRandomText) {
    StrBuf8<ScramClient::kMaxNonce> first;
    StrBuf8<ScramClient::kMaxNonce> second;
    // MakeNonce reports failure, so its result has to be checked before the buffer is used.
    ASSERT_TRUE(ScramClient::MakeNonce(first));
    ASSERT_TRUE(ScramClient::MakeNonce(second));
    EXPECT_EQ(first.Length(), 24);
    EXPECT_NE(first.ToStd(), second.ToStd());
    // Generated nonces must pass the same check as nonces given from outside.
    EXPECT_TRUE(ScramClient(ScramHash::kSha1, "user", first).Valid());
}

// RFC 7677, section 3: SCRAM-SHA-256 with user "user", password "pencil".
TEST(Scram, TheSha256Example) {
    const std::string nonce = "rOprNGfwEbeRWgbNEkqO";
    // The server's part holds characters such as "%", ")" and "$": a nonce is printable text
    // without commas, not base64.
    const std::string server_nonce = nonce + "%hvYDpWUa2RaTCAfuxFIlj)hNlF$k0";
    ScramClient scram(ScramHash::kSha256, "user", nonce);
    ASSERT_TRUE(scram.Valid());
    ASSERT_TRUE(scram.TakeServerFirst("r=" + server_nonce + ",s=W22ZaJ0SNY7soEsUEjb6gQ==,i=4096",
                                      "pencil"));
    EXPECT_EQ(scram.ClientFinal().ToStd(),
              "c=biws,r=" + server_nonce + ",p=dHzbZapWIk4jUhN+Ute9ytag9zjfMHgsqmmiz7AndVQ=");
    EXPECT_TRUE(scram.VerifyServerFinal("v=6rriTRBi23WpRR/wtup+mMhUZUn/dB5nLTJRsjl95G4="));
    // A SHA-1 sized signature is not the SHA-256 one.
    EXPECT_FALSE(scram.VerifyServerFinal("v=rmF9pqV8S7suAoZWja4dJRkFsKQ="));
}

// A binding puts its type into the header and its data behind the header in c=. The type must not
// hold a comma or have 33 characters, and the data must not be empty or have 65 bytes.
TEST(Scram, TheBindingGoesIntoTheHeaderAndTheFinalMessage) {
    const std::string data = "0123456789abcdef0123456789abcdef";
    ScramClient bound(ScramHash::kSha256, "user", "abc", {"tls-exporter", data});
    ASSERT_TRUE(bound.Valid());
    EXPECT_EQ(bound.ClientFirst().ToStd(), "p=tls-exporter,,n=user,r=abc");
    ASSERT_TRUE(bound.TakeServerFirst("r=abcdef,s=QSXCR+Q6sek8bf92,i=4096", "pencil"));
    StrBuf8<128> expected;
    // The header has 16 bytes and the data 32, so 48 bytes become 64 characters of base64.
    ASSERT_TRUE(AppendBase64("p=tls-exporter,," + data, expected));
    // rfind from position 0 tests for a prefix. The proof after "p=" is left open, as there is no
    // published value for it.
    EXPECT_EQ(bound.ClientFinal().ToStd().rfind("c=" + expected.ToStd() + ",r=abcdef,p=", 0), 0u);
    // Could have bound, but nothing was offered to bind to.
    ScramClient could(ScramHash::kSha1, "user", "abc", {.type = {}, .data = {}, .supported = true});
    EXPECT_EQ(could.ClientFirst().ToStd(), "y,,n=user,r=abc");
    ASSERT_TRUE(could.TakeServerFirst("r=abcdef,s=QSXCR+Q6sek8bf92,i=4096", "pencil"));
    // "eSws" is "y,," in base64: with no binding, the header stands alone.
    EXPECT_EQ(could.ClientFinal().ToStd().rfind("c=eSws,r=abcdef,p=", 0), 0u);
    // Types and data that cannot go into the header.
    for (const ScramBinding& bad :
         {ScramBinding{"tls,exporter", data}, ScramBinding{"tls-exporter", ""},
          ScramBinding{"tls-exporter", std::string(65, 'x')},
          ScramBinding{std::string(33, 'a'), data}})
        EXPECT_FALSE(ScramClient(ScramHash::kSha256, "user", "abc", bad).Valid());
}

}  // namespace
}  // namespace quillo::xmpp
