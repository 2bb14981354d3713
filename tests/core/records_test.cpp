#include <gtest/gtest.h>

#include "core/model/account_record.h"
#include "core/model/contact_array.h"
#include "core/model/login_checks.h"
#include "core/model/message_record.h"
#include "core/model/notice_record.h"
#include "core/model/protocol_id.h"

namespace quillo {
namespace {

TEST(ContactRecord, DefaultsAndCapacities) {
    ContactRecord c;
    EXPECT_EQ(c.protocol, 0);
    EXPECT_EQ(c.dc_port, -1);
    EXPECT_EQ(c.status, 0);
    // Text that is too long is cut without an error: 120 characters go in and 100 stay. The other
    // two fields follow the same rule with their own limits.
    c.name = std::string(120, 'n');
    EXPECT_EQ(c.name.Length(), 100);
    c.status_text = std::u16string(300, u'x');
    EXPECT_EQ(c.status_text.Length(), 255);
    c.id = std::string(90, 'i');
    EXPECT_EQ(c.id.Length(), 80);
}

TEST(ContactRecord, ClearKeepsServiceFlagsBlockedAndStatusText) {
    ContactRecord c(kMsn);
    c.code = ImEvent::ContactStatus;
    c.flags = 7;
    c.blocked = 1;
    c.status_text = u"hi";
    c.name = "n";
    c.id = "i";
    c.group = "g";
    c.ref = "r";
    c.item_id = "12";
    c.dc_address = "1.2.3.4";
    c.dc_cookie = "abcd";
    c.status = 3;
    c.authorised = 1;
    c.item_type = 9;
    c.dc_port = 80;
    c.Clear();
    EXPECT_EQ(c.protocol, kMsn);
    EXPECT_EQ(c.code, ImEvent::ContactStatus);
    EXPECT_EQ(c.flags, 7);
    EXPECT_EQ(c.blocked, 1);
    EXPECT_EQ(c.status_text.ToStd(), u"hi");
    for (StrView8 s : {StrView8(c.name), StrView8(c.id), StrView8(c.group), StrView8(c.ref),
                       StrView8(c.item_id), StrView8(c.dc_address), StrView8(c.dc_cookie)})
        EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.authorised, 0);
    EXPECT_EQ(c.item_type, 0);
    EXPECT_EQ(c.dc_port, -1);
}

TEST(AccountRecord, CopyResetsOnlyTheCode) {
    AccountRecord a(kGoogleTalk, "talk.example", 5223, "me@example.org", "pw", 2, 10);
    a.code = ImEvent::AccountIncomplete;
    a.secure = 1;
    a.status_text = "busy now";
    AccountRecord b(a);
    EXPECT_EQ(b.code, ImEvent::None);
    EXPECT_EQ(b.protocol, kGoogleTalk);
    EXPECT_EQ(b.secure, 1);
    EXPECT_EQ(b.host.Sv(), "talk.example");
    EXPECT_EQ(b.port, 5223);
    EXPECT_EQ(b.login.Sv(), "me@example.org");
    EXPECT_EQ(b.password.Sv(), "pw");
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.attempts_left, 10);
    EXPECT_EQ(b.status_text.Sv(), "busy now");
    AccountRecord fresh(kIcq, "h", 1, "l", "p", 1, 3);
    EXPECT_EQ(fresh.code, ImEvent::None);
    EXPECT_EQ(fresh.secure, 0);
    EXPECT_TRUE(fresh.status_text.IsEmpty());
}

TEST(MessageRecord, TextIsStoredWhole) {
    ContactRecord from(kYahoo);
    from.id = "bob";
    MessageRecord m(from);
    // For message text the capacity is a starting size and not a limit: 5000 characters are kept
    // in full, unlike the contact fields, which are cut.
    EXPECT_EQ(m.text.Capacity(), 1500);
    EXPECT_EQ(m.contact.id.Sv(), "bob");
    EXPECT_EQ(m.protocol, kYahoo);
    const std::string big(5000, 'x');
    EXPECT_TRUE(m.SetText(big));
    EXPECT_EQ(m.text.Length(), 5000);
    MessageRecord copy(m);
    EXPECT_EQ(copy.text.Length(), 5000);
    // Copying a message duplicates its text, so the two records can be changed and destroyed
    // independently.
    EXPECT_NE(copy.text.Data(), m.text.Data());
}

TEST(Record, KindGuardsDowncasts) {
    ContactRecord c(kIcq);
    Record& r = c;
    // As gives a null pointer when the record is of another kind, so callers have to test the
    // result before using it.
    EXPECT_NE(r.As<ContactRecord>(), nullptr);
    EXPECT_EQ(r.As<MessageRecord>(), nullptr);
    NoticeRecord n(&c);
    // The notice takes its service from the contact it is built on.
    EXPECT_EQ(n.protocol, kIcq);
    EXPECT_NE(static_cast<Record&>(n).As<NoticeRecord>(), nullptr);
}

TEST(ContactArray, FindByIdTakesTheFirstOfAnyService) {
    ContactArray contacts;
    ContactRecord a(kMsn);
    a.id = "same";
    ContactRecord b(kYahoo);
    b.id = "same";
    contacts.Add(a);
    contacts.Add(b);
    ContactRecord* found = FindContactById(contacts, "same");
    ASSERT_NE(found, nullptr);
    // Both contacts have the same id, and the one added first wins whatever its service. The id
    // must also match in case, as the next check shows.
    EXPECT_EQ(found->protocol, kMsn);
    EXPECT_EQ(FindContactById(contacts, "Same"), nullptr);
}

TEST(ServiceNames, TableAndUnknown) {
    EXPECT_EQ(ServiceName(kGoogleTalk).ToStd(), u"Google Talk");
    EXPECT_EQ(ServiceName(0).ToStd(), u"UNKNOWN");
    EXPECT_EQ(ServiceName(7).ToStd(), u"UNKNOWN");
    // Error texts use a name of their own for this service, with an exclamation mark.
    EXPECT_EQ(ServiceNameInErrors(kYahoo).ToStd(), u"Yahoo!");
    EXPECT_EQ(ServiceNameInErrors(kMsn).ToStd(), u"MSN");
}

TEST(LoginChecks, MaximumLengths) {
    // The final row uses 0, which is no real service, to pin the fallback limit of 100.
    const std::pair<int32_t, int32_t> table[] = {{kIcq, 20},   {kAol, 16},    {kMsn, 76},
                                                 {kYahoo, 87}, {kJabber, 66}, {kGoogleTalk, 80},
                                                 {0, 100}};
    for (auto [service, max] : table) EXPECT_EQ(MaxLoginLength(service), max) << service;
}

struct ScreenNameCase {
    const char* name;
    bool free_chars;
    bool valid;
};

class ScreenNameTest : public testing::TestWithParam<ScreenNameCase> {};

TEST_P(ScreenNameTest, Rules) {
    EXPECT_EQ(
        IsValidScreenName(StrView8::FromCString(GetParam().name), kAol, GetParam().free_chars),
        GetParam().valid);
}

// Without free_chars the name needs more than three characters and no space: "abc" fails and
// "abcd" passes. With it, "abc" and "ab cd" pass, but "ab" is still too short and a leading digit
// is still refused. The last name has 17 letters, one above the limit of 16 for this service.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenNameTest,
    testing::Values(ScreenNameCase{"abc", true, true}, ScreenNameCase{"abc", false, false},
                    ScreenNameCase{"abcd", false, true}, ScreenNameCase{"ab", true, false},
                    ScreenNameCase{"1abc", true, false}, ScreenNameCase{"ab cd", false, false},
                    ScreenNameCase{"ab cd", true, true}, ScreenNameCase{"a_b9", false, true},
                    ScreenNameCase{"abcdefghijklmnopq", true, false}));

struct AddressCase {
    const char* text;
    bool valid;
};

class AddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressTest, Rules) {
    EXPECT_EQ(IsValidAddress(StrView8::FromCString(GetParam().text)), GetParam().valid);
}

// A dot directly behind the @ is not enough: "alice@.com" fails, while "alice@.ex.com" has a
// second dot and passes. The last row shows that nothing is required in front of the @.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddressTest,
    testing::Values(AddressCase{"alice@example.com", true}, AddressCase{"alice@example", false},
                    AddressCase{"alice@.com", false}, AddressCase{"alice@.ex.com", true},
                    AddressCase{"alice@example.com/", false}, AddressCase{"a@b@example.com", false},
                    AddressCase{"a:b@example.com", false}, AddressCase{"alice@example.c-", false},
                    AddressCase{"", false}, AddressCase{"a\"b@example.com", false},
                    AddressCase{"a&b@x.com", false}, AddressCase{"a\\b@x.com", false},
                    AddressCase{"@x.com", true}));

TEST(LoginChecks, ControlCharacters) {
    EXPECT_TRUE(HasControlCharacters("bob\r\nOUT"));
    // The length is given so that the view reaches past the zero byte, which itself counts as a
    // control character.
    EXPECT_TRUE(HasControlCharacters(StrView8("a\0b", 3)));
    EXPECT_FALSE(HasControlCharacters("bob@example.com"));
}

}  // namespace
}  // namespace quillo

namespace quillo {
namespace {

TEST(MessageRecord, SetNowTakesTheClocksLocalTime) {
    // The clock gets its local time separately from its first argument, here 0. The expected hour
    // 14 and minute 3 can therefore only come from that local time.
    platform::ManualClock clock(0, platform::LocalTime{2026, 12, 2, 22, 14, 3, 9, 120});
    MessageRecord m;
    m.SetNow(clock);
    EXPECT_EQ(m.time.year, 2026);
    EXPECT_EQ(m.time.hour, 14);
    EXPECT_EQ(m.time.minute, 3);
    EXPECT_EQ(m.time.milliseconds, 120);
}

}  // namespace
}  // namespace quillo
