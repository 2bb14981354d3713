// The server-side list over loopback sockets: what arrives after sign-on, and the changes the
// session makes, checked against the list the service keeps.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/session/event_codes.h"
#include "socket_fixture.h"

namespace quillo::oscar::test {
namespace {

using peers::OscarPeerList;

// Checks the server-side contact list from both ends: a test seeds the scripted service, signs a
// session on, and compares what the session's host recorded with a copy of the list the service
// keeps. Seeding comes before SignOn, because the seeded list is what the sign-on delivers.
// Changes are answered asynchronously, so tests wait with RunUntil for an event, or for
// pending_change() to become null, before they read either side. Refused changes are covered too,
// with the added rule that they leave no edit open at the service.
class OscarSocketList : public OverSockets {
  protected:
    // 111111 with Friends holding 333333 ("Three"), and further accounts to add.
    void Accounts() {
        // Only 111111 starts with a contact, so adding 222222 or 555555 later is a real addition
        // and not a duplicate.
        Setup([](peers::OscarPeer& p) {
            for (const char* login : {"111111", "222222", "333333", "555555"})
                p.AddAccount(login, "pw", true);
            p.ListOf("111111")->AddContact("Friends", "333333", "Three");
        });
    }
    // Gives the first contact with exactly this name, or nullopt. The match is on the service's
    // spelling: an AOL contact is "Bob Example" here, while the session's own list is asked for
    // "bobexample".
    static std::optional<OscarPeerList::Contact> Find(const OscarPeerList& list,
                                                      std::string_view name) {
        for (const auto& c : list.Contacts())
            if (c.name == name) return c;
        return std::nullopt;
    }
    // Returns a copy because callers pass the temporary made by ServerList; a pointer into it
    // would dangle after the statement, and server_group, for one, is read again several lines
    // later.
    static std::optional<OscarPeerList::Group> Group(const OscarPeerList& list,
                                                     std::string_view name) {
        for (const auto& g : list.Groups())
            if (g.name == name) return g;
        return std::nullopt;
    }
    // Leaves ref and item_id unset, so the record carries no group or item number; a test that
    // wants to pose as an existing entry fills them in afterwards.
    static ContactRecord Record(StrView8 id, StrView8 name, StrView8 group) {
        ContactRecord c(kIcq);
        c.id.Assign(id);
        c.name.Assign(name);
        c.group.Assign(group);
        return c;
    }
    // Tests poll this after a failure event, since the service may handle the end of the edit
    // later than the session raises its event.
    bool EditOpen(std::string_view login) {
        return Service([&](const peers::OscarPeer& p) { return p.EditOpen(login); });
    }
    // Relies on the list error codes lying side by side in ImEvent: a code added outside the span
    // from ServerListError to ListAuthRequestFailed would not be noticed here.
    bool NoListErrors(const NetSide& side) {
        return std::none_of(side.host.events.begin(), side.host.events.end(),
                            [](const SeenEvent& e) {
                                return e.code >= ImEvent::ServerListError &&
                                       e.code <= ImEvent::ListAuthRequestFailed;
                            });
    }
};

TEST_F(OscarSocketList, AListInSeveralPacketsIsAnnouncedAndEndsTheSignOn) {
    Accounts();
    Setup([](peers::OscarPeer& p) {
        p.ListOf("111111")->AddContact("Friends", "Jo Smith", "Joe", /*awaiting=*/true);
        p.ListOf("111111")->AddGroup("Empty");
        p.SetListPacketItems(2);  // master group, 2 groups, 2 contacts, privacy item: 3 packets
    });
    // SignOn waits for list_complete(), so the checks below see the content of all three packets,
    // not just of the first.
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));
    const auto groups = a.host.Events(ImEvent::ListGroupFound);
    // The master group is not announced, which leaves two events; "Empty" shows that a group
    // without contacts is announced as well.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].group, "Friends");
    EXPECT_EQ(groups[1].group, "Empty");
    const ContactRecord* three = a.Contact("333333");
    // Seeded as "Jo Smith", but the session's list holds the id in lower case and without the
    // blank.
    const ContactRecord* jo = a.Contact("josmith");
    ASSERT_NE(three, nullptr);
    ASSERT_NE(jo, nullptr);
    EXPECT_EQ(three->name.Sv(), "Three");
    EXPECT_EQ(three->group.Sv(), "Friends");
    EXPECT_EQ(three->authorised, 1);
    EXPECT_EQ(jo->name.Sv(), "Joe");
    // The awaiting mark on the service's side becomes authorised 0 on the session's; "Three" was
    // seeded without it and has 1.
    EXPECT_EQ(jo->authorised, 0);
    EXPECT_EQ(a.session->writer().privacy_item_id(), OscarPeerList::kPrivacyItemId);
    // The sign-on status reached the privacy item: visible.
    EXPECT_EQ(ServerList("111111").PrivacyMode(), 4);
}

TEST_F(OscarSocketList, AddingRenamingAndRemovingChangeTheServersList) {
    Accounts();
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));

    ContactRecord work(kIcq);
    work.group.Assign("Work");
    a.session->AddGroup(work);
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::GroupAdded); }));
    const auto server_group = Group(ServerList("111111"), "Work");
    ASSERT_TRUE(server_group);
    // The event carries the new group's number as decimal text in ref.
    EXPECT_EQ(a.host.Events(ImEvent::GroupAdded)[0].ref, std::to_string(server_group->id));
    const std::vector<uint16_t> master = ServerList("111111").MasterMembers();
    // A group must also stand in the master group's member list. Counting catches a missing entry
    // as well as a doubled one.
    EXPECT_EQ(std::count(master.begin(), master.end(), server_group->id), 1);

    // Named by its group only: the session finds the group's number.
    a.session->AddContact(Record("555555", "Five", "Work"));
    // An add takes two steps, the contact's item and then the group's member list. Waiting for
    // pending_change() to be null too keeps the member list from being compared before the second
    // step is through.
    ASSERT_TRUE(RunUntil(
        [&] { return a.Contact("555555") != nullptr && a.session->pending_change() == nullptr; }));
    auto added = Find(ServerList("111111"), "555555");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->group, "Work");
    EXPECT_EQ(added->alias, "Five");
    EXPECT_FALSE(added->awaiting);
    EXPECT_EQ(Group(ServerList("111111"), "Work")->members, std::vector<uint16_t>{added->item_id});
    EXPECT_EQ(a.Contact("555555")->item_id.Sv(), std::to_string(added->item_id));

    // A copy of the listed record keeps the group and item numbers given at the add, so only the
    // name differs. The host's own record stays as it was until the session reports the rename.
    ContactRecord renamed = *a.Contact("555555");
    renamed.name.Assign("Fifth");
    a.session->RenameContact(renamed);
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::ContactRenamed); }));
    EXPECT_EQ(Find(ServerList("111111"), "555555")->alias, "Fifth");
    EXPECT_FALSE(Find(ServerList("111111"), "555555")->awaiting)
        << "renamed without the waiting mark";
    EXPECT_EQ(a.Contact("555555")->name.Sv(), "Fifth");

    // The group's last contact goes: its member list becomes empty.
    a.session->RemoveContact(*a.Contact("555555"));
    ASSERT_TRUE(RunUntil([&] {
        return a.host.Saw(ImEvent::ContactRemoved) && a.session->pending_change() == nullptr;
    }));
    EXPECT_FALSE(Find(ServerList("111111"), "555555"));
    EXPECT_TRUE(Group(ServerList("111111"), "Work")->members.empty());
    EXPECT_EQ(a.Contact("555555"), nullptr);
    // The contact in the other group must survive the removal.
    EXPECT_TRUE(Find(ServerList("111111"), "333333"));
    EXPECT_TRUE(NoListErrors(a));
    // One zero for each accepted change: 1 for the privacy item at sign-on, 2 for the group, 2 for
    // the add, 1 for the rename and 2 for the removal make 8. A rename leaves the membership
    // alone, so it needs no second step.
    EXPECT_EQ(Service([](const peers::OscarPeer& p) { return p.list_results(); }),
              (std::vector<uint16_t>{
                  0, 0, 0, 0, 0, 0, 0,
                  0}));  // privacy, group, master, add, members, rename, delete, members
}

TEST_F(OscarSocketList, AuthorisationBetweenTwoSignedInAccounts) {
    Accounts();
    Setup([](peers::OscarPeer& p) { p.RequireAuthorisation("222222"); });
    // All three are online before any contact is added, so the request, the answer and the
    // presence arrive live, and an offline status below can only come from the missing
    // authorisation.
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));
    ASSERT_TRUE(SignOn(b, kIcq, "222222", "pw"));
    ASSERT_TRUE(SignOn(c, kIcq, "555555", "pw"));

    a.session->AddContact(Record("222222", "Two", "Friends"));
    ASSERT_TRUE(RunUntil([&] {
        return b.host.Saw(ImEvent::AuthorisationRequest) && a.session->pending_change() == nullptr;
    }));
    EXPECT_EQ(b.host.Events(ImEvent::AuthorisationRequest)[0].id, "111111");
    auto waiting = Find(ServerList("111111"), "222222");
    ASSERT_TRUE(waiting);
    EXPECT_TRUE(waiting->awaiting);
    EXPECT_EQ(a.Contact("222222")->status, kStatusOffline);  // no presence before the answer

    // The answer is a contact record whose id names the account that asked and whose code holds
    // the verdict.
    ContactRecord answer(kIcq);
    answer.id.Assign("111111");
    answer.code = ImEvent::AuthorisationGrant;
    b.session->AnswerAuthorisation(answer);
    ASSERT_TRUE(RunUntil([&] { return a.Contact("222222")->status == kStatusOnline; }));
    EXPECT_FALSE(Find(ServerList("111111"), "222222")->awaiting);

    // An account that needs no authorisation is told that it was added, and shows up at once.
    a.session->AddContact(Record("555555", "Five", "Friends"));
    ASSERT_TRUE(RunUntil([&] {
        return c.host.Saw(ImEvent::AuthorisationGranted) && a.Contact("555555") &&
               a.Contact("555555")->status == kStatusOnline;
    }));
    EXPECT_EQ(c.host.Events(ImEvent::AuthorisationGranted)[0].id, "111111");
    EXPECT_TRUE(NoListErrors(a));
}

// The name does double duty: it labels the test case and selects the change made in the test body.
// A new name that matches neither comparison there falls through to the rename.
struct RefusedChange {
    const char* name;
    ImEvent event;
};

class OscarSocketRefusedChange : public OscarSocketList,
                                 public ::testing::WithParamInterface<RefusedChange> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, OscarSocketRefusedChange,
    ::testing::Values(RefusedChange{"AddToAGroupTheServerLacks", ImEvent::ServerListError},
                      RefusedChange{"RemoveWhatTheServerLacks", ImEvent::ListRemoveFailed},
                      RefusedChange{"RenameWhatTheServerLacks", ImEvent::ListRenameFailed}),
    [](const auto& info) { return info.param.name; });

TEST_P(OscarSocketRefusedChange, RaisesItsEventAndLeavesTheListAlone) {
    Accounts();
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));
    const auto before = ServerList("111111").Contacts().size();
    // A contact the session believes listed in group 77, which the service never had.
    ContactRecord ghost = Record("777777", "Ghost", "");
    ghost.ref.Assign("77");
    ghost.item_id.Assign("8");
    const std::string_view name = GetParam().name;
    if (name == "AddToAGroupTheServerLacks") {
        a.session->AddContact(ghost);
    } else if (name == "RemoveWhatTheServerLacks") {
        a.session->RemoveContact(ghost);
    } else {
        a.session->RenameContact(ghost);
    }
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(GetParam().event); }));
    EXPECT_TRUE(RunUntil([&] { return !EditOpen("111111"); })) << "the edit was left open";
    EXPECT_EQ(a.session->pending_change(), nullptr);
    EXPECT_EQ(ServerList("111111").Contacts().size(), before);
}

// A change refused by the session itself or by the server leaves no edit open: the next change
// opens its own (the service fails an edit started inside an open one) and goes through.
TEST_F(OscarSocketList, RefusedChangesLeaveNoEditOpen) {
    Accounts();
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));
    a.session->AddContact(Record("555555", "", "Friends"));  // an ICQ contact needs a name
    // Checked without a wait, so the session has to refuse within the AddContact call itself.
    EXPECT_TRUE(a.host.Saw(ImEvent::AddContactNoId));
    a.session->AddGroup(ContactRecord(kIcq));  // the service refuses a group without a name
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::ListAddGroupFailed); }));
    EXPECT_TRUE(RunUntil([&] { return !EditOpen("111111"); }));

    a.session->AddContact(Record("555555", "Five", "Friends"));
    ASSERT_TRUE(RunUntil(
        [&] { return a.Contact("555555") != nullptr && a.session->pending_change() == nullptr; }));
    EXPECT_TRUE(Find(ServerList("111111"), "555555"));
    EXPECT_TRUE(RunUntil([&] { return !EditOpen("111111"); }));
    // Two edits were closed: the one for the refused group and the one for the accepted contact.
    // The contact without a name never opened one.
    EXPECT_EQ(Service([](const peers::OscarPeer& p) { return p.edit_ends(); }), 2);
}

TEST_F(OscarSocketList, AnAolContactIsListedUnderItsScreenNameWithoutAlias) {
    Setup([](peers::OscarPeer& p) {
        p.AddAccount("Alice Example", "pw", false);
        p.ListOf("Alice Example")->AddGroup("Buddies");
    });
    ASSERT_TRUE(SignOn(a, kAol, "Alice Example", "pw"));
    // No name is set. An ICQ contact would be turned down for that with AddContactNoId; an AOL
    // contact is accepted and its alias stays empty.
    ContactRecord bob(kAol);
    bob.id.Assign("Bob Example");
    a.session->AddContact(bob);  // no group named: the first one
    ASSERT_TRUE(RunUntil([&] {
        return a.Contact("bobexample") != nullptr && a.session->pending_change() == nullptr;
    }));
    const auto listed = Find(ServerList("Alice Example"), "Bob Example");
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->group, "Buddies");
    EXPECT_TRUE(listed->alias.empty());
    EXPECT_EQ(a.Contact("bobexample")->group.Sv(), "Buddies");
}

}  // namespace
}  // namespace quillo::oscar::test
