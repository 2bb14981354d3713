#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "oscar_test_support.h"

namespace quillo::oscar::test {
namespace {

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
    void Result(uint16_t code) { main().Receive(Snac(0x13, 0x0E, U16(code))); }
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
};

TEST_F(OscarList, ReadsGroupsContactsAndThePrivacyItem) {
    SignOn(kIcq, "123456", "secret", false);
    List(Item("", 0, 0, 1, Tlv(0xC8, U16(5))) + Item("Friends", 5, 0, 1) +
             Item("Jo Smith", 5, 17, 0, Tlv(0x0131, "Joe")) +
             Item("", 0, 0x33, 4, Tlv(0xCA, U8(4))) + Item("wsjonline", 5, 18, 0) +
             Item("blocked", 0, 19, 3) +
             Item("Waiting", 5, 20, 0, Tlv(0x0131, "W") + Tlv(0x0066, "")),
         7);
    const auto groups = host.Events(kEventListGroupFound);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].group, "Friends");
    const auto contacts = host.Events(kEventContactAdded);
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
    EXPECT_EQ(host.Events(kEventContactAdded).size(), 3u);
}

TEST_F(OscarList, AddingAContactThatNeedsAuthorisation) {
    SignOn(kIcq, "123456", "secret");
    Listed("777", "5", "8");
    main().Receive(Snac(0x13, 0x06, U8(0) + U16(1) + Item("Friends", 5, 0, 1) + U32(1)));
    main().TakeFrames();
    session->AddContact(Contact("888", "Eight", "5"));
    auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x11));
    EXPECT_TRUE(frames[1].Is(0x13, 0x08));
    const uint16_t item_id = *frames[1].reader().U16Be(10 + 2 + 3 + 2);
    EXPECT_NE(item_id, 0);
    EXPECT_EQ(item_id & ~0x03E8, 0);

    Result(0x000E);
    EXPECT_EQ(host.Events(kEventContactAdded).back().id, "888");
    EXPECT_EQ(host.Events(kEventContactAdded).back().authorised, 0);
    frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_TRUE(frames[1].Is(0x13, 0x18));
    EXPECT_EQ(frames[1].body.substr(10), ShortString("888") + U16(15) + "Please, add me." + U16(0));
    EXPECT_TRUE(frames[2].Is(0x13, 0x11));
    EXPECT_EQ(frames[3].body.substr(10),
              Item("888", 5, item_id, 0, Tlv(0x0131, "Eight") + Tlv(0x0066, "")));

    Result(0);  // members update for group 5: the listed contact and the new one
    frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].request_id(), 0x00030009u);
    EXPECT_EQ(frames[0].body.substr(10),
              Item("Friends", 5, 0, 1, Tlv(0xC8, U16(8) + U16(item_id))));
    Result(0);
    frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));
    EXPECT_EQ(session->writer().pending(), nullptr);
}

TEST_F(OscarList, AlreadyListedAndNamelessIcqContacts) {
    SignOn(kIcq, "123456", "secret");
    Listed("josmith", "5", "8");
    session->AddContact(Contact("Jo Smith", "Jo", "5"));
    EXPECT_EQ(host.Events(kEventContactAlreadyListed).size(), 1u);
    EXPECT_TRUE(main().TakeFrames().empty());
    session->AddContact(Contact("999", "", "5"));
    EXPECT_EQ(host.Events(kEventAddContactNoId).size(), 1u);
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x11));
}

TEST_F(OscarList, AContactOfAnotherServiceWithTheSameIdIsNoObstacle) {
    SignOn(kAol, "me", "secret");
    ContactRecord yahoo(kYahoo);
    yahoo.id.Assign("bob");
    host.List(yahoo);
    session->AddContact(Contact("Bob", "", "5"));
    EXPECT_FALSE(host.Saw(kEventContactAlreadyListed));
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].Is(0x13, 0x08));
}

TEST_F(OscarList, MembersUpdateForAnUnknownGroupIsNeverSent) {
    SignOn(kIcq, "123456", "secret");
    Listed("777", "9", "8");
    session->AddContact(Contact("888", "Eight", "9"));
    main().TakeFrames();
    Result(0);
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_TRUE(frames[0].Is(0x13, 0x12));  // edit end only
    EXPECT_EQ(host.Events(kEventServerListError).size(), 1u);
}

TEST_F(OscarList, AllItemIdsTakenFailsTheChange) {
    SignOn(kIcq, "123456", "secret");
    for (uint16_t v = 0x03E8; v != 0; v = static_cast<uint16_t>((v - 1) & 0x03E8))
        Listed(StrView8("c" + std::to_string(v)), "5", StrView8(std::to_string(v)));
    session->AddContact(Contact("888", "Eight", "5"));
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[1].Is(0x13, 0x12));
    EXPECT_EQ(host.Events(kEventServerListError).size(), 1u);
}

TEST_F(OscarList, AuthorisationRequestAndAnswer) {
    SignOn(kIcq, "123456", "secret");
    main().Receive(Snac(0x13, 0x19, U16(2) + "xx" + ShortString("4242")));
    ASSERT_EQ(host.Events(kEventAuthorisationRequest).size(), 1u);
    EXPECT_EQ(host.Events(kEventAuthorisationRequest)[0].id, "4242");
    ContactRecord answer = Contact("4242", "", "");
    answer.code = kEventAuthorisationGrant;
    session->AnswerAuthorisation(answer);
    const auto frames = main().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].body.substr(10), ShortString("4242") + U8(1) + U16(0) + U16(0));
}

}  // namespace
}  // namespace quillo::oscar::test
