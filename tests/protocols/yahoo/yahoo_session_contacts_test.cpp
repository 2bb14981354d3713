#include <gtest/gtest.h>

#include <optional>

#include "core/session/event_codes.h"
#include "protocols/yahoo/yahoo_contact_list.h"
#include "tests/protocols/yahoo/yahoo_session_fixture.h"

namespace quillo::testing {
namespace {

std::vector<std::string> Ids(const std::vector<SeenEvent>& events) {
    std::vector<std::string> out;
    out.reserve(events.size());
    for (const SeenEvent& e : events) out.push_back(e.id + "@" + e.group);
    return out;
}

TEST_F(YahooSessionTest, BuddyListCutAcrossPackets) {
    const std::string list = "Friends:amy,Bob\nWork:carl\n";
    server->on_login = [&list](YmsgScriptedServer& s) {
        s.PushBuddyList(list, {10, 19});
    };  // "am|y" and "Wo|rk"
    Connect();
    Pump();
    ASSERT_TRUE(server->LoggedIn());
    EXPECT_EQ(Ids(host.Events(ImEvent::ContactAdded)),
              (std::vector<std::string>{"amy@Friends", "bob@Friends", "carl@Work"}));
    ASSERT_EQ(session->Groups().Count(), 2);
    EXPECT_EQ(session->Groups().Get(0)->group.ToStd(), "Friends");
    EXPECT_EQ(session->Groups().Get(1)->group.ToStd(), "Work");
    const ContactRecord* bob = Contact("bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->name.ToStd(), "bob");
    EXPECT_EQ(bob->ref.ToStd(), "Friends");
    EXPECT_EQ(bob->protocol, kYahoo);
    EXPECT_EQ(bob->status, kStatusOffline);

    ContactArray groups;
    ContactRecord spare;
    session->GetContactList(groups, spare);
    EXPECT_EQ(groups.Count(), 2);
    EXPECT_EQ(spare.protocol, kYahoo);
}

// Each piece of the list text tells the manager how many names it may hold (the names it ends)
// before they are reported.
TEST_F(YahooSessionTest, EachListPieceAnnouncesTheNamesItEnds) {
    server->on_login = [](YmsgScriptedServer& s) {
        s.PushBuddyList("Friends:amy,Bob\nWork:carl\n", {10, 19});  // "am|y" and "Wo|rk"
    };
    Connect();
    Pump();
    ASSERT_TRUE(server->LoggedIn());
    int32_t announced = 0;
    for (const RecordingHost::Announced& a : host.announced) {
        EXPECT_EQ(a.service, kYahoo);
        EXPECT_GT(a.count, 0);
        announced += a.count;
    }
    EXPECT_EQ(announced, 3);
    EXPECT_EQ(host.Events(ImEvent::ContactAdded).size(), 3u);
}

TEST_F(YahooSessionTest, ListSentAgainAddsNoDuplicates) {
    SignIn("Friends:amy\n");
    // The second pass must find both amy and Friends already present, so the two counts stay at 1.
    server->PushBuddyList("Friends:amy\n");
    DeliverPushed();
    EXPECT_EQ(session->Contacts().Count(), 1);
    EXPECT_EQ(session->Groups().Count(), 1);
}

TEST_F(YahooSessionTest, LongBuddyListInOnePacketIsComplete) {
    std::string list = "Many:";
    for (int i = 0; i < 100; ++i) list += (i ? "," : "") + std::string("buddy") + std::to_string(i);
    list += "\n";
    // The list takes 795 bytes: 5 for "Many:", 60 for the first ten names, 630 for the other
    // ninety, 99 commas and the line end. It fits the bound for one value, while the 1500 bytes
    // under key 89 push the whole body past 2047.
    ASSERT_LT(list.size(), 1024u);
    // Other keys make the body longer than 2047 bytes.
    server->on_login = [&list](YmsgScriptedServer& s) {
        s.Push(85, 0, {{"89", std::string(1500, 'x')}, {"87", list}});
    };
    Connect();
    Pump();
    EXPECT_EQ(session->Contacts().Count(), 100);
}

// A server listing without end: the lists keep their bounds and the cut is told once.
TEST_F(YahooSessionTest, ContactsAndGroupsBeyondTheBoundsAreDroppedWithOneReportEach) {
    SignIn("Friends:amy\n");
    host.events.clear();
    int next = 0;
    while (next < YahooContactList::kMaxContacts + 500) {
        std::string list = "G" + std::to_string(next % (YahooSession::kMaxGroups + 200)) + ":";
        // A list value is kept up to 1024 bytes: a hundred names a packet.
        for (int i = 0; i < 100; ++i, ++next) list += (i ? "," : "") + ("b" + std::to_string(next));
        server->PushBuddyList(list + "\n");
        DeliverPushed();
    }
    for (int g = 0; g < YahooSession::kMaxGroups + 200; ++g) {
        server->PushBuddyList("H" + std::to_string(g) + ":amy\n");
        DeliverPushed();
    }
    EXPECT_EQ(session->Contacts().Count(), YahooContactList::kMaxContacts);
    EXPECT_EQ(session->Groups().Count(), YahooSession::kMaxGroups);
    EXPECT_EQ(host.Events(ImEvent::ContactListCut).size(), 2u);
    EXPECT_EQ(host.Events(ImEvent::LogLine).size(), 2u);
}

TEST_F(YahooSessionTest, GroupNamesFollowTheCodepageSetting) {
    settings.SetInt("Codepage", 1252);
    // The session is rebuilt after the setting changes, so that it starts with code page 1252.
    MakeSession();
    SignIn("Fr\xE8res:amy\n");
    const ContactRecord* amy = Contact("amy");
    ASSERT_NE(amy, nullptr);
    // Byte E8 of code page 1252 becomes C3 A8 in UTF-8. Contacts carry the converted name, while
    // Groups() holds the raw bytes that can go back to the server as they are.
    EXPECT_EQ(amy->group.ToStd(), "Fr\xC3\xA8res");
    EXPECT_EQ(amy->ref.ToStd(), "Fr\xC3\xA8res");
    EXPECT_EQ(session->Groups().Get(0)->group.ToStd(), "Fr\xE8res");  // kept as received
}

// One plain status value and its result. keeps_text marks a row in which the custom text set just
// before must survive.
struct PresenceCase {
    const char* value;
    int32_t status;
    bool keeps_text;
};

TEST_F(YahooSessionTest, PresenceTable) {
    SignIn();
    const PresenceCase cases[] = {
        {"0", kStatusOnline, false},
        {"1", kStatusAway, false},
        {"2", kStatusBusy, false},
        {"3", kStatusNotAvailable, false},
        {"4", kStatusAway, false},
        {"5", kStatusNotAvailable, false},
        {"6", kStatusBusy, false},
        {"7", kStatusNotAvailable, false},
        {"8", kStatusAway, false},
        {"9", kStatusAway, false},
        {"12", kStatusInvisible, false},
        {"999", kStatusNotAvailable, false},
        {"1515563606", kStatusOffline, false},
        {"42", kStatusOnline, true},
    };
    for (const PresenceCase& c : cases) {
        server->PushPresence("amy", "99", "1", "busy day");
        server->PushPresence("Amy", c.value);
        host.events.clear();
        DeliverPushed();
        const ContactRecord* amy = Contact("amy");
        ASSERT_NE(amy, nullptr);
        EXPECT_EQ(amy->status, c.status) << c.value;
        EXPECT_EQ(amy->status_text.ToStd(), c.keeps_text ? u"busy day" : u"") << c.value;
        EXPECT_EQ(host.Codes(),
                  (std::vector<ImEvent>{ImEvent::ContactStatus, ImEvent::StatusTextChanged,
                                        ImEvent::ContactStatus, ImEvent::StatusTextChanged}));
    }
}

TEST_F(YahooSessionTest, CustomPresence) {
    SignIn();
    struct Case {
        std::optional<std::string_view> away;
        std::optional<std::string_view> text;
        int32_t status;
        std::u16string status_text;
    };
    // The rows share one session and build on each other: the fourth leaves amy away without a
    // text, and that is the status the flag "2" in the last row keeps. In another order the last
    // row would expect something else.
    const Case cases[] = {
        {"1", "in a meeting", kStatusAway, u"in a meeting"},
        {"0", "\xC3\xA9t\xC3\xA9", kStatusOnline, u"\u00e9t\u00e9"},
        {std::nullopt, "plain", kStatusOnline, u"plain"},
        {"1", std::nullopt, kStatusAway, u""},
        {"2", "odd flag", kStatusAway, u"odd flag"},  // an unknown flag keeps the status before
    };
    for (const Case& c : cases) {
        server->PushPresence("amy", "99", c.away, c.text);
        DeliverPushed();
        const ContactRecord* amy = Contact("amy");
        ASSERT_NE(amy, nullptr);
        EXPECT_EQ(amy->status, c.status);
        EXPECT_EQ(amy->status_text.ToStd(), c.status_text);
    }
}

TEST_F(YahooSessionTest, PresenceListOfSeveralContacts) {
    SignIn();
    host.events.clear();
    server->Push(1, 0,
                 {{"0", "alice"},
                  {"7", "amy"},
                  {"10", "2"},
                  {"7", "carl"},
                  {"10", "0"},
                  {"7", "stranger"},
                  {"10", "0"},
                  {"7", "bob"},
                  {"10", "9"}});
    DeliverPushed();
    EXPECT_EQ(Contact("amy")->status, kStatusBusy);
    EXPECT_EQ(Contact("carl")->status, kStatusOnline);
    EXPECT_EQ(Contact("bob")->status,
              kStatusOffline);  // after an unknown contact nothing more counts
    EXPECT_EQ(Ids(host.Events(ImEvent::ContactStatus)),
              (std::vector<std::string>{"amy@Friends", "carl@Work"}));
}

TEST_F(YahooSessionTest, SignOffAndNotAvailableOfAContact) {
    SignIn();
    server->PushPresence("amy", "99", "0", "hello");
    server->PushPresence("bob", "0");
    DeliverPushed();
    server->PushContactSignOff("AMY");
    server->Push(5, 0, {{"7", "bob"}});
    host.events.clear();
    DeliverPushed();
    EXPECT_EQ(Contact("amy")->status, kStatusOffline);
    EXPECT_TRUE(Contact("amy")->status_text.IsEmpty());
    EXPECT_EQ(Contact("bob")->status, kStatusNotAvailable);
    EXPECT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::ContactStatus, ImEvent::StatusTextChanged,
                                    ImEvent::ContactStatus, ImEvent::StatusTextChanged}));
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
}

TEST_F(YahooSessionTest, AddContactWithTheServersAnswers) {
    struct Case {
        const char* result;
        std::vector<ImEvent> codes;
    };
    const Case cases[] = {{"0", {ImEvent::ContactAdded}},
                          {"1", {ImEvent::ServerListError}},
                          {"3", {ImEvent::AuthorisationWithdrawnNotFound}},
                          {"7", {}}};
    int n = 0;
    for (const Case& c : cases) {
        YmsgPeerScript script;
        script.add_result = c.result;
        MakeSession(script);
        SignIn();
        host.events.clear();
        ContactRecord wanted(kYahoo);
        wanted.id = "NewPal" + std::to_string(n++);
        wanted.group = "Work";
        session->AddContact(wanted);
        ASSERT_NE(Contact(std::string("newpal") + std::to_string(n - 1)), nullptr)
            << "added before any answer";
        Pump();
        const auto adds = server->ReceivedOf(131);
        ASSERT_EQ(adds.size(), 1u);
        EXPECT_EQ(adds[0].pairs,
                  (YmsgPeerPairs{{"1", "alice"}, {"7", wanted.id.ToStd()}, {"65", "Work"}}));
        EXPECT_EQ(host.Codes(), c.codes) << c.result;
    }
}

TEST_F(YahooSessionTest, AddContactWithoutGroupJoinsTheFirstServerGroup) {
    settings.SetInt("Codepage", 1252);
    MakeSession();
    SignIn("\xC9quipe:amy\n");
    // Without a group the session falls back on the first entry of Groups(). That entry holds raw
    // server bytes, so it goes out unconverted, while the group given for eve is UTF-8 and has to
    // be converted.
    ContactRecord wanted(kYahoo);
    wanted.id = "dan";
    session->AddContact(wanted);
    ContactRecord grouped(kYahoo);
    grouped.id = "eve";
    grouped.group = "Caf\xC3\xA9";
    session->AddContact(grouped);
    Pump();
    const auto sent = server->ReceivedOf(131);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Value("65"), "\xC9quipe");  // as the server listed it
    EXPECT_EQ(sent[1].Value("65"), "Caf\xE9");    // UTF-8 turned into code page 1252
}

TEST_F(YahooSessionTest, RemoveContactLeavesWithTheServersAnswer) {
    SignIn();
    ContactRecord bob(kYahoo);
    bob.id = "bob";
    session->RemoveContact(bob);
    ASSERT_NE(Contact("bob"), nullptr);  // until the server answers
    host.events.clear();
    Pump();
    const auto removes = server->ReceivedOf(132);
    ASSERT_EQ(removes.size(), 1u);
    EXPECT_EQ(removes[0].pairs, (YmsgPeerPairs{{"1", "alice"}, {"7", "bob"}, {"65", "Friends"}}));
    EXPECT_EQ(Ids(host.Events(ImEvent::ContactRemoved)), (std::vector<std::string>{"bob@Friends"}));
    EXPECT_EQ(Contact("bob"), nullptr);
}

TEST_F(YahooSessionTest, ContactNotices) {
    SignIn();
    host.events.clear();
    server->Push(15, 3, {{"1", "alice"}, {"3", "Newcomer"}, {"14", "let me in"}});
    server->Push(15, 7, {{"3", "gone"}});
    DeliverPushed();
    EXPECT_EQ(host.Codes(),
              (std::vector<ImEvent>{ImEvent::AuthorisationRequest, ImEvent::ContactRemoved}));
    EXPECT_EQ(host.events[0].id, "newcomer");
    EXPECT_EQ(host.events[1].id, "gone");
}

TEST_F(YahooSessionTest, AuthorisationAnswers) {
    SignIn();
    ContactRecord asker(kYahoo);
    asker.id = "newcomer";
    asker.code = ImEvent::AuthorisationGrant;
    session->AnswerAuthorisation(asker);
    EXPECT_TRUE(Sent().empty());
    asker.code = ImEvent::AuthorisationDeny;
    session->AnswerAuthorisation(asker);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].service, 134);
    EXPECT_EQ(sent[0].pairs,
              (YmsgPeerPairs{{"1", "alice"}, {"7", "newcomer"}, {"14", "Thanks, but no thanks."}}));
}

}  // namespace
}  // namespace quillo::testing
