// Two signed-in accounts see each other's presence and away texts over loopback sockets.
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "socket_fixture.h"

namespace quillo::oscar::test {
namespace {

class OscarSocketPresence : public OverSockets {
  protected:
    void Mutual(std::string_view one, std::string_view other, bool icq) {
        Setup([&](peers::OscarPeer& p) {
            p.AddAccount(std::string(one), "pw", icq);
            p.AddAccount(std::string(other), "pw", icq);
            p.ListOf(one)->AddContact("Friends", other);
            p.ListOf(other)->AddContact("Friends", one);
        });
    }
    // Waits until side lists id with that status.
    bool Sees(const NetSide& side, StrView8 id, int32_t status) {
        return RunUntil([&] {
            const ContactRecord* c = side.Contact(id);
            return c != nullptr && c->status == status;
        });
    }
};

TEST_F(OscarSocketPresence, IcqContactsFollowEachOthersStatusInvisibilityAndDeparture) {
    Mutual("111111", "222222", true);
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));
    ASSERT_TRUE(SignOn(b, kIcq, "222222", "pw"));
    ASSERT_TRUE(Sees(a, "222222", kStatusOnline));
    ASSERT_TRUE(Sees(b, "111111", kStatusOnline));

    b.session->SetStatus(kStatusBusy);
    ASSERT_TRUE(Sees(a, "222222", kStatusBusy));
    b.session->SetStatus(kStatusNotAvailable);
    ASSERT_TRUE(Sees(a, "222222", kStatusNotAvailable));

    // Invisible: the contact leaves, and the privacy item says so.
    b.session->SetStatus(kStatusInvisible);
    ASSERT_TRUE(Sees(a, "222222", kStatusOffline));
    EXPECT_EQ(ServerList("222222").PrivacyMode(), 3);  // sent before the status
    b.session->SetStatus(kStatusOnline);
    ASSERT_TRUE(Sees(a, "222222", kStatusOnline));
    EXPECT_TRUE(RunUntil([&] { return ServerList("222222").PrivacyMode() == 4; }));
    // The capabilities came again with the arrival.
    EXPECT_EQ(a.Contact("222222")->flags, 6);

    b.session.reset();  // signs off
    ASSERT_TRUE(Sees(a, "222222", kStatusOffline));
    EXPECT_FALSE(a.session->GetDisconnectionStatus());
}

TEST_F(OscarSocketPresence, AnIcqAccountSigningOnAwaySeemsAwayAtOnce) {
    Mutual("111111", "222222", true);
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "pw"));
    ASSERT_TRUE(SignOn(b, kIcq, "222222", "pw", kStatusAway));
    ASSERT_TRUE(Sees(a, "222222", kStatusAway));
    EXPECT_EQ(Service([](const peers::OscarPeer& p) { return p.StatusOf("222222"); }), 0x10010001u);
}

TEST_F(OscarSocketPresence, AolContactsSeeAwayTextsThroughUserInformation) {
    Mutual("Alice Example", "Bob Example", false);
    ASSERT_TRUE(SignOn(a, kAol, "Alice Example", "pw"));
    ASSERT_TRUE(SignOn(b, kAol, "Bob Example", "pw"));
    ASSERT_TRUE(Sees(a, "bobexample", kStatusOnline));

    // Away with a text that is not plain ASCII: it travels as UTF-8 wrapped in HTML, and the
    // watcher asks for it when the arrival shows the contact away.
    b.session->SetStatusWithText(kStatusAway, "Caf\xC3\xA9 & back at 3");
    ASSERT_TRUE(RunUntil([&] {
        const ContactRecord* bob = a.Contact("bobexample");
        return bob != nullptr && bob->status == kStatusAway && !bob->status_text.IsEmpty();
    }));
    EXPECT_EQ(a.Contact("bobexample")->status_text.ToStd(), u"Caf\u00e9 & back at 3");
    const std::string stored =
        Service([](const peers::OscarPeer& p) { return p.AwayTextOf("bobexample"); });
    EXPECT_EQ(stored,
              "<HTML><BODY BGCOLOR=\"#ffffff\"><FONT LANG=\"0\">Caf\xC3\xA9 & back at "
              "3</FONT></BODY></HTML>");

    // Back online: the away text is cleared, and so is the watcher's copy.
    b.session->SetStatus(kStatusOnline);
    ASSERT_TRUE(Sees(a, "bobexample", kStatusOnline));
    EXPECT_TRUE(a.Contact("bobexample")->status_text.IsEmpty());
    EXPECT_TRUE(
        Service([](const peers::OscarPeer& p) { return p.AwayTextOf("bobexample"); }).empty());

    b.session.reset();
    ASSERT_TRUE(Sees(a, "bobexample", kStatusOffline));
}

}  // namespace
}  // namespace quillo::oscar::test
