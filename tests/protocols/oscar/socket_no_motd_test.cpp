// ICQ and AOL against a main server that sends no message of the day and reads every SNAC
// strictly: the whole life of two accounts over loopback sockets.
#include <gtest/gtest.h>

#include <string>

#include "core/session/event_codes.h"
#include "socket_fixture.h"
#include "tests/peers/oscar_peer_strict.h"

namespace quillo::oscar::test {
namespace {

// One pair of logins for one service, the parameter for each run. The logins stay as typed for
// signing on and for naming accounts to the peer; contact lookups use the normalised form from
// Id().
struct Accounts {
    const char* name;
    int32_t service;
    const char* one;  // as the user types it
    const char* other;
};

class WithoutMessageOfTheDay : public OverSockets, public ::testing::WithParamInterface<Accounts> {
  protected:
    std::string Id(const char* login) { return NormaliseName(login); }
    // Looks the contact up afresh on each poll, because it may not be listed yet when the wait
    // begins. The result is false if the status never shows before RunUntil gives up.
    bool Sees(const NetSide& side, const std::string& id, int32_t status) {
        return RunUntil([&] {
            const ContactRecord* c = side.Contact(StrView8(id));
            return c != nullptr && c->status == status;
        });
    }
    // Reads the server's copy of the list, not the client's, so a change that was only made
    // locally does not pass. The stored name may be in typed form, hence the normalising before
    // the comparison.
    bool ServerLists(std::string_view owner, const std::string& id) {
        for (const auto& c : ServerList(owner).Contacts())
            if (NormaliseName(c.name) == id) return true;
        return false;
    }
};

// Runs every TEST_P of the fixture once for ICQ and once for AOL. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Services, WithoutMessageOfTheDay,
                         ::testing::Values(Accounts{"Icq", kIcq, "111111", "222222"},
                                           Accounts{"Aol", kAol, "Alice Example", "Bob Example"}),
                         [](const auto& info) { return info.param.name; });

TEST_P(WithoutMessageOfTheDay, SignOnMessagesAwayAndBackAndAListChangeThatLasts) {
    const Accounts& p = GetParam();
    const bool icq = p.service == kIcq;
    const std::string one = Id(p.one);
    const std::string other = Id(p.other);
    // The lists are lopsided on purpose of the later steps: the second account lists the first and
    // can watch its status, while the first has only an empty group until it adds the buddy below.
    Setup([&](peers::OscarPeer& peer) {
        peer.SetMessageOfTheDay(false);
        peer.AddAccount(p.one, "pw", icq);
        peer.AddAccount(p.other, "pw", icq);
        peer.ListOf(p.one)->AddGroup("Friends");
        peer.ListOf(p.other)->AddContact("Friends", p.one);
    });
    ASSERT_TRUE(SignOn(a, p.service, StrView8::FromCString(p.one), "pw"));
    ASSERT_TRUE(SignOn(b, p.service, StrView8::FromCString(p.other), "pw"));
    EXPECT_EQ(a.host.Events(ImEvent::SignedIn).size(), 1u);
    ASSERT_TRUE(Sees(b, one, kStatusOnline));

    a.session->SendMessage(Message(p.service, StrView8(other), "hello from one"));
    // ASSERT rather than EXPECT, since the next line takes element 0 and would read past an empty
    // list if no message came.
    ASSERT_TRUE(RunUntil([&] { return b.host.Saw(ImEvent::Message); }));
    EXPECT_EQ(b.host.Events(ImEvent::Message)[0].text, "hello from one");
    b.session->SendMessage(Message(p.service, StrView8(one), "hello from the other"));
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::Message); }));
    EXPECT_EQ(a.host.Events(ImEvent::Message)[0].text, "hello from the other");

    a.session->SetStatusWithText(kStatusAway, "at lunch");
    // Away must be seen before the return is sent. Otherwise the wait for online below could pass
    // at once on the status left from sign-on.
    ASSERT_TRUE(Sees(b, one, kStatusAway));
    a.session->SetStatusWithText(kStatusOnline, "");
    ASSERT_TRUE(Sees(b, one, kStatusOnline));

    ContactRecord buddy(p.service);
    buddy.id.Assign(StrView8::FromCString(p.other));
    buddy.name.Assign("Buddy");
    buddy.group.Assign("Friends");
    a.session->AddContact(buddy);
    // Waits for the contact to appear and also for no change to be pending, so that the server's
    // list is read only once the addition is settled.
    ASSERT_TRUE(RunUntil([&] {
        return a.Contact(StrView8(other)) != nullptr && a.session->pending_change() == nullptr;
    }));
    EXPECT_TRUE(ServerLists(p.one, other));

    // A fresh sign-in finds the buddy in the list.
    a.session.reset();
    // Signs the same account on through a third side that took no part in the addition, so the
    // buddy and its group have to come from the server's list.
    ASSERT_TRUE(SignOn(c, p.service, StrView8::FromCString(p.one), "pw"));
    ASSERT_NE(c.Contact(StrView8(other)), nullptr);
    EXPECT_EQ(c.Contact(StrView8(other))->group.Sv(), "Friends");

    c.session->RemoveContact(*c.Contact(StrView8(other)));
    ASSERT_TRUE(RunUntil([&] {
        return c.host.Saw(ImEvent::ContactRemoved) && c.session->pending_change() == nullptr;
    }));
    EXPECT_FALSE(ServerLists(p.one, other));
    EXPECT_EQ(c.Contact(StrView8(other)), nullptr);
}

// Going away and coming back sends packets the strict server accepts (it would have ended the
// connection otherwise), with the character-set TLV beside every away text.
TEST_P(WithoutMessageOfTheDay, AwayPacketsAreWellFormed) {
    const Accounts& p = GetParam();
    Setup([&](peers::OscarPeer& peer) {
        peer.SetMessageOfTheDay(false);
        peer.AddAccount(p.one, "pw", p.service == kIcq);
    });
    ASSERT_TRUE(SignOn(a, p.service, StrView8::FromCString(p.one), "pw"));
    const std::string one = Id(p.one);
    // Empty, plain ASCII and non-ASCII text (the last is "café" in UTF-8), each followed by a
    // return to online. Nothing waits between the changes, so the packets go out back to back.
    for (const char* text : {"", "plain", "caf\xC3\xA9"}) {
        a.session->SetStatusWithText(kStatusAway, StrView8::FromCString(text));
        a.session->SetStatusWithText(kStatusOnline, "");
    }
    // Serves as an end marker: packets on one connection arrive in order, so once the server holds
    // this text it has already read the earlier ones. The check uses find because the stored text
    // may be wrapped in HTML.
    a.session->SetStatusWithText(kStatusAway, "last");
    ASSERT_TRUE(RunUntil([&] {
        return Service([&](const peers::OscarPeer& s) { return s.AwayTextOf(one); }).find("last") !=
               std::string::npos;
    }));
    EXPECT_TRUE(Service([&](const peers::OscarPeer& s) { return s.SignedIn(one); }));
    EXPECT_EQ(a.session->GetDisconnectionStatus(), 0);
}

struct Malformed {
    const char* name;
    std::string body;
    const char* problem;  // a piece of the reason
};

class StrictSnacs : public ::testing::TestWithParam<Malformed> {};

// Each body breaks one rule, and the third field is looked for in the reason. In the first, TLV 4
// declares 9 bytes but only the 2 of "ab" follow. The capabilities are 15 bytes, one short of 16;
// the status value is 2 bytes instead of 4. In the last, the TLV is intact, but the fragment
// inside it declares 9 bytes (0, 9) and only one follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictSnacs,
    ::testing::Values(
        Malformed{"TlvRunsPastTheEnd",
                  SnacBody(0x02, 0x04, Tlv(0x03, "text/aolrtf") + U16(0x0004) + U16(9) + "ab"),
                  "runs past"},
        Malformed{"AwayTextWithoutCharacterSet", SnacBody(0x02, 0x04, Tlv(0x04, "away")),
                  "character-set"},
        Malformed{"EmptyCharacterSet", SnacBody(0x02, 0x04, Tlv(0x03, "") + Tlv(0x04, "away")),
                  "TLV 3 is empty"},
        Malformed{"CharacterSetWithoutText", SnacBody(0x02, 0x04, Tlv(0x03, "text/aolrtf")),
                  "without an away text"},
        Malformed{"CutCapabilities", SnacBody(0x02, 0x04, Tlv(0x05, std::string(15, 'c'))),
                  "16 bytes"},
        Malformed{"BytesAfterAnEmptyRequest", SnacBody(0x01, 0x06, "x"), "must not"},
        Malformed{"StatusOfTheWrongSize", SnacBody(0x01, 0x1E, Tlv(0x06, U16(1))), "not 4"},
        Malformed{"UnknownPacket", SnacBody(0x07, 0x02), "not a packet"},
        Malformed{"FlagsSet", SnacBody(0x01, 0x06, {}, 0, 0x8000), "flags"},
        Malformed{"MessageTextPastItsTlv",
                  SnacBody(0x04, 0x06,
                           std::string(8, 'k') + U16(1) + ShortString("222") +
                               Tlv(0x02, Bytes({5, 1, 0, 9, 1}))),
                  "fragment"}),
    [](const auto& info) { return info.param.name; });

// Calls the checker directly, without sockets. An accepted body yields an empty reason, in which
// no expected piece can be found, so wrongly accepting a packet fails here too.
TEST_P(StrictSnacs, AreRefusedWithTheirReason) {
    const std::string problem = peers::CheckClientSnac(GetParam().body);
    EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
}

TEST(StrictSnacsAccept, TheAwayAndClearPacketsAsTheProtocolFramesThem) {
    EXPECT_EQ(peers::CheckClientSnac(SnacBody(
                  0x02, 0x04, Tlv(0x03, "text/aolrtf; charset=\"us-ascii\"") + Tlv(0x04, "x"))),
              "");
    // An empty away text clears the message and needs no character-set TLV, unlike the non-empty
    // "away" refused above.
    EXPECT_EQ(peers::CheckClientSnac(SnacBody(0x02, 0x04, Tlv(0x04, ""))), "");
}

}  // namespace
}  // namespace quillo::oscar::test
