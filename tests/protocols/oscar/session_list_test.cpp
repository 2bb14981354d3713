#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/session/event_codes.h"
#include "oscar_test_support.h"

namespace quillo::oscar::test {
namespace {

// Builds one list item: length-prefixed name, group id, item id, type, length-prefixed data. Items
// carry their own lengths and can simply be joined; Item("888", 5, 17, 0) takes 2 + 3 + 2 + 2 + 2
// + 2 = 13 bytes.
std::string Item(std::string_view name, uint16_t group, uint16_t item, uint16_t type,
                 std::string_view data = {}) {
    return U16(static_cast<uint16_t>(name.size())) + std::string(name) + U16(group) + U16(item) +
           U16(type) + U16(static_cast<uint16_t>(data.size())) + std::string(data);
}

class OscarList : public SessionFixture {
  protected:
    ScriptedLink& main() { return links.last(); }
    void List(const std::string& items, uint16_t count, uint32_t stamp = 0x4A000000) {
        main().Receive(Snac(0x13, 0x06, U8(0) + U16(count) + items + U32(stamp)));
    }
    // The server's result for the client's last list change, with that change's request id, as
    // servers answer.
    void Result(uint16_t code) {
        Note(main().Frames());
        main().Receive(Snac(0x13, 0x0E, U16(code), last_request_));
    }
    // The frames sent since the last call.
    std::vector<SentFrame> Take() {
        auto frames = main().TakeFrames();
        Note(frames);
        return frames;
    }
    void Note(const std::vector<SentFrame>& frames) {
        for (const SentFrame& f : frames)
            if (f.Is(0x13, 0x08) || f.Is(0x13, 0x09) || f.Is(0x13, 0x0A))
                last_request_ = f.request_id();
    }
    void Listed(StrView8 id, StrView8 ref, StrView8 item_id) {
        ContactRecord c(account.protocol);
        c.id.Assign(id);
        c.ref.Assign(ref);
        c.item_id.Assign(item_id);
        host.List(c);
    }
    ContactRecord Contact(StrView8 id, StrView8 name, StrView8 ref) {
        ContactRecord c(account.protocol);
        c.id.Assign(id);
        c.name.Assign(name);
        c.ref.Assign(ref);
        return c;
    }
    // Friends (5) holding 777 (item 8), the list complete, nothing sent since.
    void SignOnWithFriends() {
        SignOn(kIcq, "123456", "secret");
        Listed("777", "5", "8");
        main().Receive(Snac(0x13, 0x06, U8(0) + U16(1) + Item("Friends", 5, 0, 1) + U32(1)));
        Take();
    }

    uint32_t last_request_ = 0;
};

TEST_F(OscarList, ReadsGroupsContactsAndThePrivacyItem) {
    SignOn(kIcq, "123456", "secret", false);
    List(Item("", 0, 0, 1, Tlv(0xC8, U16(5))) + Item("Friends", 5, 0, 1) +
             Item("Jo Smith", 5, 17, 0, Tlv(0x0131, "Joe")) +
             Item("", 0, 0x33, 4, Tlv(0xCA, U8(4))) + Item("wsjonline", 5, 18, 0) +
             Item("blocked", 0, 19, 3) +
             Item("Waiting", 5, 20, 0, Tlv(0x0131, "W") + Tlv(0x0066, "")),
         7);
    const auto groups = host.Events(ImEvent::ListGroupFound);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].group, "Friends");
    const auto contacts = host.Events(ImEvent::ContactAdded);
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[0].id, "josmith");
    EXPECT_EQ(contacts[0].name, "Joe");
    EXPECT_EQ(contacts[0].group, "Friends");
    EXPECT_EQ(contacts[0].item_id, "17");
    EXPECT_EQ(contacts[0].authorised, 1);
    // The waiting mark is the item's last TLV, and empty.
    EXPECT_EQ(contacts[1].id, "waiting");
    EXPECT_EQ(contacts[1].authorised, 0);
    EXPECT_EQ(session->writer().privacy_item_id(), 0x33);
    EXPECT_TRUE(session->reader()->list_complete());
}

// Each list packet names how many items it holds; the count reaches the manager before the
// packet's contacts, so that room for them is made at once.
TEST_F(OscarList, EachListPacketAnnouncesItsItemCountBeforeItsContacts) {
    SignOn(kIcq, "123456", "secret", false);
    const size_t seen = host.events.size();
    List(Item("Friends", 5, 0, 1) + Item("ann", 5, 17, 0) + Item("bob", 5, 18, 0), 3, 0);
    List(Item("carl", 5, 19, 0), 0xFFFF);  // a count beyond the items: passed on as it is
    ASSERT_EQ(host.announced.size(), 2u);
    EXPECT_EQ(host.announced[0].service, kIcq);
    EXPECT_EQ(host.announced[0].count, 3);
    EXPECT_EQ(host.announced[0].events_before, seen);
    EXPECT_EQ(host.announced[1].count, 0xFFFF);
    EXPECT_EQ(host.Events(ImEvent::ContactAdded).size(), 3u);
}

TEST_F(OscarList, AddingAContactThatNeedsAuthorisation) {
    SignOn(kIcq, "123456", "secret");
    Listed("777", "5", "8");
    main().Receive(Snac(0x13, 0x06, U8(0) + U16(1) + Item("Friends", 5, 0, 1) + U32(1)));
    Take();
    session->AddContact(Contact("888", "Eight", "5"));
    auto frames = Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x11));
    EXPECT_TRUE(frames[1].Is(0x13, 0x08));
    const uint16_t item_id = *frames[1].reader().U16Be(10 + 2 + 3 + 2);
    EXPECT_NE(item_id, 0);
    EXPECT_EQ(item_id & ~0x03E8, 0);

    Result(0x000E);
    EXPECT_EQ(host.Events(ImEvent::ContactAdded).back().id, "888");
    EXPECT_EQ(host.Events(ImEvent::ContactAdded).back().authorised, 0);
    frames = Take();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_TRUE(frames[1].Is(0x13, 0x18));
    EXPECT_EQ(frames[1].body.substr(10), ShortString("888") + U16(15) + "Please, add me." + U16(0));
    EXPECT_TRUE(frames[2].Is(0x13, 0x11));
    EXPECT_EQ(frames[3].body.substr(10),
              Item("888", 5, item_id, 0, Tlv(0x0131, "Eight") + Tlv(0x0066, "")));

    Result(0);  // members update for group 5: the listed contact and the new one
    frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].request_id(), 0x00030009u);
    EXPECT_EQ(frames[0].body.substr(10),
              Item("Friends", 5, 0, 1, Tlv(0xC8, U16(8) + U16(item_id))));
    Result(0);
    frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_EQ(session->pending_change(), nullptr);
}

TEST_F(OscarList, AlreadyListedAndNamelessIcqContacts) {
    SignOn(kIcq, "123456", "secret");
    Listed("josmith", "5", "8");
    session->AddContact(Contact("Jo Smith", "Jo", "5"));
    EXPECT_EQ(host.Events(ImEvent::ContactAlreadyListed).size(), 1u);
    EXPECT_TRUE(Take().empty());
    // Refused before anything is sent: no edit is opened that nothing would close.
    session->AddContact(Contact("999", "", "5"));
    EXPECT_EQ(host.Events(ImEvent::AddContactNoId).size(), 1u);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(session->pending_change(), nullptr);
}

TEST_F(OscarList, AContactOfAnotherServiceWithTheSameIdIsNoObstacle) {
    SignOn(kAol, "me", "secret");
    ContactRecord yahoo(kYahoo);
    yahoo.id.Assign("bob");
    host.List(yahoo);
    session->AddContact(Contact("Bob", "", "5"));
    EXPECT_FALSE(host.Saw(ImEvent::ContactAlreadyListed));
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].Is(0x13, 0x08));
}

TEST_F(OscarList, MembersUpdateForAnUnknownGroupIsNeverSent) {
    SignOn(kIcq, "123456", "secret");
    Listed("777", "9", "8");
    session->AddContact(Contact("888", "Eight", "9"));
    Take();
    Result(0);
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));  // edit end only
    EXPECT_EQ(host.Events(ImEvent::ServerListError).size(), 1u);
}

TEST_F(OscarList, AllItemIdsTakenFailsTheChange) {
    SignOn(kIcq, "123456", "secret");
    for (uint16_t v = 0x03E8; v != 0; v = static_cast<uint16_t>((v - 1) & 0x03E8))
        Listed(StrView8("c" + std::to_string(v)), "5", StrView8(std::to_string(v)));
    session->AddContact(Contact("888", "Eight", "5"));
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].Is(0x13, 0x12));
    EXPECT_EQ(host.Events(ImEvent::ServerListError).size(), 1u);
}

// Every change that opens an edit closes it, however its results go, and no edit is opened
// inside another or ended without a start.
TEST_F(OscarList, EveryEditStartIsClosedByOneEditEnd) {
    enum class Command { kAdd, kAddToUnknownGroup, kRemove, kRename, kAddGroup };
    constexpr int kUnreadable = -1;  // a result without its code
    struct Case {
        const char* name;
        Command command;
        std::vector<int> results;
        ImEvent failure;  // the list error raised, if any
    };
    const Case cases[] = {
        {"added", Command::kAdd, {0, 0}, ImEvent::None},
        {"add refused", Command::kAdd, {0x0A}, ImEvent::ServerListError},
        {"add's members refused", Command::kAdd, {0, 0x0A}, ImEvent::ServerListError},
        {"add's members cannot be made",
         Command::kAddToUnknownGroup,
         {0},
         ImEvent::ServerListError},
        {"add's result unreadable", Command::kAdd, {kUnreadable}, ImEvent::ServerListError},
        {"added with authorisation", Command::kAdd, {0x0E, 0, 0}, ImEvent::None},
        {"waiting item refused", Command::kAdd, {0x0E, 0x0A}, ImEvent::ListAuthRequestFailed},
        {"waiting members refused", Command::kAdd, {0x0E, 0, 0x0A}, ImEvent::ListAddAuthFailed},
        {"removed", Command::kRemove, {0, 0}, ImEvent::None},
        {"remove refused", Command::kRemove, {0x0A}, ImEvent::ListRemoveFailed},
        {"remove's members refused", Command::kRemove, {0, 0x0A}, ImEvent::ListRemoveMembersFailed},
        {"remove's result unreadable",
         Command::kRemove,
         {0, kUnreadable},
         ImEvent::ServerListError},
        {"renamed", Command::kRename, {0}, ImEvent::None},
        {"group added", Command::kAddGroup, {0, 0}, ImEvent::None},
        {"group refused", Command::kAddGroup, {0x0A}, ImEvent::ListAddGroupFailed},
        {"master group refused", Command::kAddGroup, {0, 0x0A}, ImEvent::ListAddGroupMembersFailed},
    };
    for (const Case& c : cases) {
        host.list.DropService(kIcq);
        SignOnWithFriends();
        host.events.clear();
        ContactRecord group(kIcq);
        group.group.Assign("Work");
        switch (c.command) {
            case Command::kAdd:
                session->AddContact(Contact("888", "Eight", "5"));
                break;
            case Command::kAddToUnknownGroup:
                session->AddContact(Contact("888", "Eight", "9"));
                break;
            case Command::kRemove:
                session->RemoveContact(*host.Listed(kIcq, "777"));
                break;
            case Command::kRename:
                session->RenameContact(*host.Listed(kIcq, "777"));
                break;
            case Command::kAddGroup:
                session->AddGroup(group);
                break;
        }
        for (int result : c.results) {
            if (result == kUnreadable) {
                main().Receive(Snac(0x13, 0x0E));
            } else {
                Result(static_cast<uint16_t>(result));
            }
        }
        bool open = false;
        for (const SentFrame& f : Take()) {
            if (f.Is(0x13, 0x11)) {
                EXPECT_FALSE(open) << c.name << ": an edit start inside an open edit";
                open = true;
            } else if (f.Is(0x13, 0x12)) {
                EXPECT_TRUE(open) << c.name << ": an edit end without a start";
                open = false;
            }
        }
        EXPECT_FALSE(open) << c.name << ": the edit was left open";
        // A refused group stays pending (a later result may finish it); every other change is
        // over.
        EXPECT_EQ(session->pending_change() != nullptr, c.failure == ImEvent::ListAddGroupFailed)
            << c.name;
        const auto list_errors =
            std::count_if(host.events.begin(), host.events.end(), [](const SeenEvent& e) {
                return e.code >= ImEvent::ServerListError &&
                       e.code <= ImEvent::ListAuthRequestFailed;
            });
        EXPECT_EQ(list_errors, c.failure == ImEvent::None ? 0 : 1) << c.name;
        if (c.failure != ImEvent::None) {
            EXPECT_EQ(host.Events(c.failure).size(), 1u) << c.name;
        }
    }
}

// A command while a change waits ends that change where it stands: its edit is closed before the
// new change opens its own, and its late result, answering another request, moves nothing.
TEST_F(OscarList, AChangeReplacedMidWayClosesItsEditFirst) {
    SignOnWithFriends();
    session->AddContact(Contact("888", "Eight", "5"));
    Result(0);  // the members update goes out
    Take();
    session->RemoveContact(*host.Listed(kIcq, "777"));
    auto frames = Take();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_TRUE(frames[1].Is(0x13, 0x11));
    EXPECT_TRUE(frames[2].Is(0x13, 0x0A));
    main().Receive(Snac(0x13, 0x0E, U16(0), 0x00030009));  // the add's members result
    EXPECT_TRUE(Take().empty());
    ASSERT_NE(session->pending_change(), nullptr);
    EXPECT_EQ(session->pending_change()->kind, SsiOperation::kRemoveContact);

    // A rename sends no edit of its own, but still closes the one left open.
    session->RenameContact(*host.Listed(kIcq, "777"));
    frames = Take();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_TRUE(frames[1].Is(0x13, 0x09));
}

// The group's members update is the last step of an add: when the server refuses it, the add
// failed, and the contact goes to no client-side list.
TEST_F(OscarList, ARefusedMembersUpdateFailsTheAdd) {
    SignOnWithFriends();
    session->AddContact(Contact("888", "Eight", "5"));
    Result(0);
    ASSERT_TRUE(Take().back().Is(0x13, 0x09));
    Result(0x0A);
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_EQ(host.Events(ImEvent::ServerListError).size(), 1u);

    // Taken, the add ends with the client-side list.
    session->AddContact(Contact("999", "Nine", "5"));
    Result(0);
    Result(0);
    const auto taken = Take();
    ASSERT_GE(taken.size(), 2u);
    EXPECT_TRUE(taken[taken.size() - 2].Is(0x13, 0x12));
    EXPECT_TRUE(taken.back().Is(0x03, 0x04));
    EXPECT_EQ(host.Events(ImEvent::ServerListError).size(), 1u);
}

// A result is taken by the change only when it answers the request the change waits on: one for
// another request (a late one of a replaced change, the rename's for a members update) is
// ignored with a log line, and the right one still moves the change on.
TEST_F(OscarList, AResultForAnotherRequestIsIgnored) {
    SignOnWithFriends();
    session->AddContact(Contact("888", "Eight", "5"));
    ASSERT_EQ(Take().back().request_id(), 8u);
    host.events.clear();
    for (const uint32_t other : {0u, 0x00020009u, 0x00030009u}) {
        main().Receive(Snac(0x13, 0x0E, U16(0), other));
        EXPECT_TRUE(Take().empty()) << other;
    }
    const auto logged = host.Events(ImEvent::LogLine);
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].text,
              "OSCAR list change: a result for another request than the change's, ignored");
    EXPECT_EQ(host.events.size(), 3u);
    ASSERT_NE(session->pending_change(), nullptr);
    EXPECT_EQ(session->pending_change()->phase, ListChangePhase::kItemSent);

    Result(0);
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].request_id(), 0x00030009u);
    EXPECT_EQ(session->pending_change()->phase, ListChangePhase::kMembersSent);
    EXPECT_EQ(session->pending_change()->request_id, 0x00030009u);
}

TEST_F(OscarList, AuthorisationRequestAndAnswer) {
    SignOn(kIcq, "123456", "secret");
    main().Receive(Snac(0x13, 0x19, U16(2) + "xx" + ShortString("4242")));
    ASSERT_EQ(host.Events(ImEvent::AuthorisationRequest).size(), 1u);
    EXPECT_EQ(host.Events(ImEvent::AuthorisationRequest)[0].id, "4242");
    ContactRecord answer = Contact("4242", "", "");
    answer.code = ImEvent::AuthorisationGrant;
    session->AnswerAuthorisation(answer);
    const auto frames = Take();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body.substr(10), ShortString("4242") + U8(1) + U16(0) + U16(0));
}

}  // namespace
}  // namespace quillo::oscar::test
