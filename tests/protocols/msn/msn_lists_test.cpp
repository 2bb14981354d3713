#include <gtest/gtest.h>

#include <string>

#include "core/session/event_codes.h"
#include "protocols/msn/msn_contact_lists.h"
#include "protocols/msn/msn_text.h"
#include "tests/protocols/msn/msn_session_fixture.h"

namespace quillo::msn::testing {
namespace {

// Name and group stay empty for calls that need only the id. The event code is not set here; tests
// of authorisation answers set it themselves.
ContactRecord Contact(const char* id, const char* name = "", const char* group = "") {
    ContactRecord c(kMsn);
    c.id = StrView8::FromCString(id);
    c.name = StrView8::FromCString(name);
    c.group = StrView8::FromCString(group);
    return c;
}

// After SignedIn (and after a download) the next transaction id is 8.
class MsnListsTest : public MsnSessionTest {
  protected:
    MsnContactLists& Lists() { return session->Notification().Lists(); }

    // A download of two groups and the given contact lines.
    void Download(const std::vector<std::string>& lines) {
        // SignedIn is told how many contact and group lines will follow, so these counts must
        // match the lines sent below.
        SignedIn(static_cast<int>(lines.size()), 2);
        std::string bytes = "LSG Friends 1\r\nLSG Work%20Mates 2\r\n";
        for (const std::string& l : lines) bytes += l + "\r\n";
        Notification().Receive(bytes);
    }
};

TEST_F(MsnListsTest, DownloadFillsTheFourListsAndAnnouncesTheStatusNoMore) {
    Download({
        "LST N=fl@x.test F=Only%20Forward C=g-fl 1 1",
        "LST N=rl@x.test F=Asks 8",
        "LST N=both@x.test F=Both C=g-both 9 2",
        "LST N=al@x.test F=Allowed C=g-al 11 1,2",
        "LST N=bl@x.test F=Blocked C=g-bl 13 5",
        "LST N=nogroup@x.test 3",
    });
    struct Expected {
        ImEvent code;
        const char* id;
        const char* name;
        const char* group;
        const char* ref;
        int32_t blocked;
    };
    const Expected expected[] = {
        {ImEvent::ContactAdded, "fl@x.test", "Only Forward", "Friends", "1", 0},
        {ImEvent::AuthorisationRequest, "rl@x.test", "Asks", "", "", 0},  // 8: asks, not listed
        {ImEvent::AuthorisationRequest, "both@x.test", "Both", "Work Mates", "2", 0},  // 9: both
        {ImEvent::ContactAdded, "both@x.test", "Both", "Work Mates", "2", 0},
        {ImEvent::ContactAdded, "al@x.test", "Allowed", "Friends", "1",
         0},  // 11: listed only; first group
        {ImEvent::ContactAdded, "bl@x.test", "Blocked", "5", "5", 1},  // unknown group: its id
        {ImEvent::ContactAdded, "nogroup@x.test", "nogroup@x.test", "", "", 0},
    };
    ASSERT_EQ(host.events.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const SeenEvent& e = host.events[i];
        EXPECT_EQ(e.code, expected[i].code);
        EXPECT_EQ(e.protocol, kMsn);
        EXPECT_EQ(e.id, expected[i].id);
        EXPECT_EQ(e.name, expected[i].name);
        EXPECT_EQ(e.group, expected[i].group);
        EXPECT_EQ(e.ref, expected[i].ref);
        EXPECT_EQ(e.blocked, expected[i].blocked);
        EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(Lists().Entries(MsnList::kForward).size(), 5u);
    EXPECT_EQ(Lists().Entries(MsnList::kAllow).size(), 2u);
    EXPECT_EQ(Lists().Entries(MsnList::kBlock).size(), 1u);
    EXPECT_EQ(Lists().Entries(MsnList::kReverse).size(), 4u);
    EXPECT_EQ(Lists().GuidOf("BOTH@x.test").Sv(), "g-both");  // letter case ignored
    // The status went out once, with the SYN reply; the end of the list repeats nothing.
    EXPECT_EQ(Notification().TakeSent(), "");

    ContactArray groups;
    ContactRecord self;
    session->GetContactList(groups, self);
    ASSERT_EQ(groups.Count(), 2);
    EXPECT_EQ(groups.Get(1)->group.Sv(), "Work Mates");
    EXPECT_EQ(groups.Get(1)->ref.Sv(), "2");
}

// The SYN reply's contact count reaches the manager before the first list line.
TEST_F(MsnListsTest, TheSynReplyAnnouncesItsContactCountBeforeTheLines) {
    Download({"LST N=a@x.test F=A C=g-a 1 1", "LST N=b@x.test F=B C=g-b 1 2"});
    ASSERT_EQ(host.announced.size(), 1u);
    EXPECT_EQ(host.announced[0].service, kMsn);
    EXPECT_EQ(host.announced[0].count, 2);
    EXPECT_EQ(host.Events(ImEvent::ContactAdded).size(), 2u);
}

TEST_F(MsnListsTest, AddSendsForwardThenAllowUnlessAlreadyThere) {
    // 4 puts the first contact on the block list alone, and 1 puts the second on the forward list
    // alone, so each lacks a different part of a full add.
    Download({"LST N=bl@x.test F=B C=g1 4", "LST N=fl@x.test F=F C=g2 1"});
    Notification().TakeSent();
    session->AddContact(Contact("fl@x.test", "F"));    // on FL already; not on AL
    session->AddContact(Contact("bl@x.test", "B b"));  // on BL: FL only
    session->AddContact(Contact("new@x.test", "N&M {x}", "Friends"));
    EXPECT_EQ(Notification().TakeSent(),
              "ADC 8 AL N=fl@x.test\r\n"
              "ADC 9 FL N=bl@x.test F=B%20b\r\n"
              "ADC 10 FL N=new@x.test F=N%26M%20%7Bx%7D\r\n"
              "ADC 11 AL N=new@x.test\r\n");
}

TEST_F(MsnListsTest, AddReplyIntoAGroupFilesTheContactAndKeepsItsGuid) {
    Download({});
    session->AddContact(Contact("new@x.test", "New", "Work Mates"));
    Notification().TakeSent();
    Notification().Receive("ADC 8 FL N=new@x.test F=New%20One C=guid-new\r\n");
    EXPECT_EQ(Notification().TakeSent(), "ADC 10 FL C=guid-new 2\r\n");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].code, ImEvent::ContactAdded);
    EXPECT_EQ(host.events[0].name, "New One");
    EXPECT_EQ(host.events[0].group, "Work Mates");
    EXPECT_EQ(host.events[0].ref, "2");
    Notification().Receive("ADC 10 FL C=guid-new 2\r\nADC 9 AL N=new@x.test\r\n");
    EXPECT_EQ(Lists().Entries(MsnList::kForward).size(), 1u);
    EXPECT_EQ(host.events.back().code, ImEvent::ContactAllowed);
    session->RemoveContact(Contact("new@x.test"));
    EXPECT_EQ(Notification().TakeSent(), "REM 11 FL guid-new\r\n");
}

TEST_F(MsnListsTest, ContactsWithoutAGuidCannotBeRemovedOrRenamed) {
    // On the forward and allow lists (3 = 1+2), but with no C= part, so there is no guid to put
    // into REM or SBP.
    Download({"LST N=old@x.test F=Old 3"});
    Notification().TakeSent();
    session->RemoveContact(Contact("old@x.test"));
    session->RenameContact(Contact("old@x.test", "Other"));
    session->RemoveContact(Contact("stranger@x.test"));
    EXPECT_EQ(Notification().TakeSent(), "");
}

TEST_F(MsnListsTest, RemoveAndRenameAddressTheGuid) {
    Download({"LST N=bob@x.test F=Bob C=guid-b 3"});
    Notification().TakeSent();
    host.events.clear();
    session->RenameContact(Contact("bob@x.test", "Bobby T"));
    session->RemoveContact(Contact("bob@x.test"));
    EXPECT_EQ(Notification().TakeSent(), "SBP 8 guid-b MFN Bobby%20T\r\nREM 9 FL guid-b\r\n");
    Notification().Receive(
        "SBP 8 GUID-B MFN Bobby%20T\r\nSBP 8 unknown MFN X\r\nREM 9 FL guid-b\r\n");
    ASSERT_EQ(host.events.size(), 2u);
    EXPECT_EQ(host.events[0].code, ImEvent::ContactRenamed);
    EXPECT_EQ(host.events[0].id, "bob@x.test");
    EXPECT_EQ(host.events[0].name, "Bobby T");
    EXPECT_EQ(host.events[1].code, ImEvent::ContactRemoved);
    EXPECT_EQ(host.events[1].id, "bob@x.test");
    EXPECT_FALSE(Lists().Contains(MsnList::kForward, "bob@x.test"));
}

TEST_F(MsnListsTest, BlockAndUnblockMoveBetweenAllowAndBlock) {
    Download({"LST N=al@x.test F=A C=g1 3", "LST N=rl@x.test F=R 8"});
    Notification().TakeSent();
    session->BlockContact(Contact("al@x.test"));
    session->BlockContact(Contact("rl@x.test"));  // not on AL: the BL add alone
    EXPECT_EQ(Notification().TakeSent(),
              "REM 8 AL al@x.test\r\nADC 9 BL N=al@x.test\r\nADC 10 BL N=rl@x.test\r\n");
    host.events.clear();
    Notification().Receive("REM 8 AL al@x.test\r\nADC 9 BL N=al@x.test\r\n");
    EXPECT_FALSE(Lists().Contains(MsnList::kAllow, "al@x.test"));
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].code, ImEvent::ContactBlocked);
    EXPECT_EQ(host.events[0].blocked, 1);

    session->UnblockContact(Contact("al@x.test"));
    EXPECT_EQ(Notification().TakeSent(), "REM 11 BL al@x.test\r\nADC 12 AL N=al@x.test\r\n");
    Notification().Receive("REM 11 BL al@x.test\r\nADC 12 AL N=al@x.test\r\n");
    EXPECT_EQ(host.events.back().code, ImEvent::ContactAllowed);
    EXPECT_EQ(host.events.back().blocked, 0);
}

TEST_F(MsnListsTest, AuthorisationAnswersAndServerAdds) {
    Download({"LST N=rl@x.test F=R 8"});
    Notification().TakeSent();
    ContactRecord grant = Contact("rl@x.test");
    grant.code = ImEvent::AuthorisationGrant;
    session->AnswerAuthorisation(grant);
    ContactRecord deny = Contact("other@x.test");
    deny.code = ImEvent::AuthorisationDeny;
    session->AnswerAuthorisation(deny);
    ContactRecord neither = Contact("third@x.test");
    session->AnswerAuthorisation(neither);
    EXPECT_EQ(Notification().TakeSent(), "ADC 8 AL N=rl@x.test\r\nADC 9 BL N=other@x.test\r\n");

    // Someone puts the user on their list; the record is theirs, not the last add's.
    session->AddContact(Contact("mine@x.test", "Mine"));
    host.events.clear();
    Notification().Receive("ADC 0 RL N=fan@x.test F=Big%20Fan\r\nADC 0 RL N=other@x.test F=O\r\n");
    Notification().Receive("ADC 9 BL N=other@x.test\r\nADC 0 RL N=other@x.test F=O\r\n");
    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].code, ImEvent::AuthorisationRequest);
    EXPECT_EQ(host.events[0].id, "fan@x.test");
    EXPECT_EQ(host.events[0].name, "Big Fan");
    EXPECT_EQ(host.events[1].code, ImEvent::AuthorisationRequest);  // not yet blocked
    EXPECT_EQ(host.events[2].code, ImEvent::ContactBlocked);        // then blocked: no request
}

TEST_F(MsnListsTest, RefusedAddOfThePendingContact) {
    Download({});
    session->AddContact(Contact("nobody@x.test", "N"));
    Notification().TakeSent();
    Notification().Receive("201 9\r\n208 8\r\n");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].code, ImEvent::AuthorisationWithdrawnNotFound);
    EXPECT_EQ(host.events[0].id, "nobody@x.test");
}

TEST_F(MsnListsTest, GroupsAdded) {
    Download({});
    ContactRecord group(kMsn);
    group.group = "Band & Crew";
    session->AddGroup(group);
    EXPECT_EQ(Notification().TakeSent(), "ADG 8 Band%20%26%20Crew\r\n");
    Notification().Receive("ADG 8 1 ~ gid-3 Band%20%26%20Crew\r\n");
    ASSERT_EQ(host.events.size(), 1u);
    EXPECT_EQ(host.events[0].code, ImEvent::GroupAdded);
    EXPECT_EQ(host.events[0].ref, "gid-3");
    EXPECT_EQ(host.events[0].group, "Band & Crew");
    EXPECT_EQ(Lists().Groups().size(), 3u);
}

TEST_F(MsnListsTest, IdsThatWouldBreakTheLineAreNotSent) {
    Download({});
    // A space would split the id into two tokens, and a CRLF would end the line and let the rest
    // pass as a command of its own. Such ids, and an empty one, are dropped whole.
    session->AddContact(Contact("a b@x.test"));
    session->AddContact(Contact("a\r\nOUT@x.test"));
    session->AddContact(Contact(""));
    EXPECT_EQ(Notification().TakeSent(), "");
}

TEST(MsnText, NameCoding) {
    StrBuf8<100> out;
    // Only a percent sign with two hex digits is decoded. In "%4%2" the first has one digit before
    // the next percent sign and the second runs into the end, so both stay as they are.
    DecodeName("a%20b%zz%4%2", out);
    EXPECT_EQ(out.Sv(), "a b%zz%4%2");
    DecodeName("%c3%A9", out);
    EXPECT_EQ(out.Sv(), "\xC3\xA9");
    // The literal is split because a hex escape takes in every hex digit after it: "\x7Fa" would
    // be read as one escape. Letters, the dot and bytes above 7F pass through unchanged.
    EncodeName(
        "{}|\\^~[]`#<>/?:@=&;\"% \x01\x7F"
        "a.\xC3\xA9",
        out);
    EXPECT_EQ(out.Sv(),
              "%7B%7D%7C%5C%5E%7E%5B%5D%60%23%3C%3E%2F%3F%3A%40%3D%26%3B%22%25%20%01%7Fa.\xC3\xA9");
    // "ab%20" fills the five bytes exactly, so the rest of the name is left off after a whole
    // escape.
    StrBuf8<5> small;
    EncodeName("ab cd", small);
    EXPECT_EQ(small.Sv(), "ab%20");
}

}  // namespace
}  // namespace quillo::msn::testing
