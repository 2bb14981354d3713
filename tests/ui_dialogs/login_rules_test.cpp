// The per-service rules for logins and contact ids, and the narrowing of typed text.
#include "ui/dialogs/login_rules.h"

#include <gtest/gtest.h>

#include "core/model/protocol_id.h"
#include "ui/dialogs/typed_text.h"

namespace quillo::ui {
namespace {

struct Case {
    int32_t service;
    const char* text;
    IdCheck expected;
};

TEST(LoginRulesTest, AccountLogins) {
    const Case cases[] = {
        {kIcq, "1234", IdCheck::kInvalid},         // 4 digits
        {kIcq, "12345678901", IdCheck::kInvalid},  // 11 digits
        {kIcq, "123 4567", IdCheck::kInvalid},     // a blank
        {kIcq, "09999", IdCheck::kInvalid},        // below 10000
        {kIcq, "10000", IdCheck::kValid},          // both bounds are accepted
        {kIcq, "2147483646", IdCheck::kValid},
        {kIcq, "2147483647", IdCheck::kInvalid},
        {kIcq, "9999999999", IdCheck::kInvalid},
        {kIcq, "abcde", IdCheck::kInvalid},  // no leading digits
        {kIcq, "123456789", IdCheck::kValid},
        {kAol, "ab", IdCheck::kInvalid},
        {kAol, "1abc", IdCheck::kInvalid},               // must start with a letter
        {kAol, "Al Bo", IdCheck::kValid},                // free characters allowed
        {kAol, "abcdefghijklmnopq", IdCheck::kInvalid},  // 17 > 16
        {kJabber, "bob@example.org", IdCheck::kValid},
        {kJabber, "bob:x@example.org", IdCheck::kInvalid},
        {kJabber, "bob@exa mple.org", IdCheck::kInvalid},
        {kJabber, "bo<b@example.org", IdCheck::kInvalid},
        {kJabber, "bo'b@example.org", IdCheck::kInvalid},
        {kMsn, "bob@example.com", IdCheck::kValid},
        {kMsn, "bob example.com", IdCheck::kInvalid},
        {kMsn, "bob.example.com", IdCheck::kInvalidAddress},
        {kGoogleTalk, "bob@gmail", IdCheck::kInvalidAddress},
        {kYahoo, "bob_smith", IdCheck::kValid},
        {kYahoo, "bob smith", IdCheck::kInvalid},
        {kYahoo, "bob\r\nPING", IdCheck::kInvalid},  // control characters never pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " for " + std::to_string(c.service));
        EXPECT_EQ(CheckAccountLogin(c.service, StrView8::FromCString(c.text)), c.expected);
    }
}

TEST(LoginRulesTest, ContactIds) {
    const Case cases[] = {
        {kIcq, "", IdCheck::kInvalid},
        {kIcq, "1234", IdCheck::kValid},  // ids of contacts have no number rule
        {kIcq, "12 34", IdCheck::kInvalid},
        {kJabber, "ann:1@example.org", IdCheck::kInvalid},
        {kJabber, "ann&co@example.org", IdCheck::kInvalid},
        {kJabber, "ann@example.org", IdCheck::kValid},
        {kAol, "Ann B", IdCheck::kValid},
        {kAol, "9ann", IdCheck::kInvalid},
        {kMsn, "ann@example", IdCheck::kInvalidAddress},
        {kGoogleTalk, "ann@gmail.com", IdCheck::kValid},
        {kYahoo, "ann\n", IdCheck::kInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " for " + std::to_string(c.service));
        EXPECT_EQ(CheckContactId(c.service, StrView8::FromCString(c.text)), c.expected);
    }
    // Yahoo allows 87 characters, a contact holds 80: a longer id would be cut into another.
    EXPECT_EQ(CheckContactId(kYahoo, std::string(81, 'a')), IdCheck::kInvalid);
    EXPECT_EQ(CheckContactId(kYahoo, std::string(80, 'a')), IdCheck::kValid);
}

TEST(LoginRulesTest, HostsArePlainNames) {
    EXPECT_TRUE(IsValidHostText(""));
    EXPECT_TRUE(IsValidHostText("talk.google.com"));
    EXPECT_TRUE(IsValidHostText("127.0.0.1"));
    EXPECT_TRUE(IsValidHostText("my_host-1.local"));
    EXPECT_FALSE(IsValidHostText("host name"));
    EXPECT_FALSE(IsValidHostText("evil.com/../x"));
    EXPECT_FALSE(IsValidHostText("a.com'><x"));
    EXPECT_FALSE(IsValidHostText("a.com\r\n"));
}

TEST(TypedTextTest, NarrowingKeepsLowBytesAndRefusesWhatWouldChange) {
    StrBuf8<20> out;
    EXPECT_TRUE(NarrowTypedText(QStringLiteral("bob"), out));
    EXPECT_EQ(out.Sv(), "bob");
    EXPECT_TRUE(NarrowTypedText(QString::fromUtf16(u"p\u00e4ss"), out));  // Latin-1 fits a byte
    EXPECT_EQ(out.Sv(), "p\xe4ss");
    // U+010A would narrow to a line feed, U+0100 to NUL: such text never becomes bytes.
    EXPECT_FALSE(NarrowTypedText(QString::fromUtf16(u"bob\u010aQUIT"), out));
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_FALSE(NarrowTypedText(QString::fromUtf16(u"a\u0100"), out));
    EXPECT_FALSE(NarrowTypedText(QStringLiteral("bob\r\nQUIT"), out));
    EXPECT_FALSE(NarrowTypedText(QStringLiteral("tab\there"), out));
}

}  // namespace
}  // namespace quillo::ui
