// Sign-on and messages between real sessions over loopback sockets.
#include <gtest/gtest.h>

#include <chrono>

#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/oscar/capabilities.h"
#include "socket_fixture.h"

namespace quillo::oscar::test {
namespace {

// Runs sessions against the scripted service and checks sign-on, message delivery, sign-off and
// keep-alives. The service logs the channel and raw text of what it relays, so a test can compare
// the form that travelled with the UTF-8 text the receiver's host saw. Channel 2 is the rendezvous
// form, used for an ICQ contact known to be online with UTF-8; channel 1 is the plain form. That
// knowledge comes from presence of listed contacts, so whether accounts list each other decides
// the form. Refused logins and the retry with a shortened password come last.
class OscarSocketMessages : public OverSockets {
  protected:
    // With false the accounts exist but neither lists the other, so no capabilities are learnt and
    // messages between them go out plain.
    void TwoIcqAccounts(bool listed_mutually) {
        Setup([&](peers::OscarPeer& p) {
            p.AddAccount("111111", "alpha-pw", true);
            p.AddAccount("222222", "beta-pw", true);
            if (!listed_mutually) return;
            p.ListOf("111111")->AddContact("Friends", "222222", "Bee");
            p.ListOf("222222")->AddContact("Buddies", "111111", "Ay");
        });
    }
    // Waits rather than just looks, because presence may arrive after SignOn has returned. Call it
    // before sending when the form matters: the flags decide it. They are compared for equality,
    // so an additional capability would fail the wait as well.
    bool Knows(const NetSide& side, StrView8 id, int32_t flags) {
        return RunUntil([&] {
            const ContactRecord* c = side.Contact(id);
            return c != nullptr && c->status == kStatusOnline && c->flags == flags;
        });
    }
    std::vector<peers::OscarPeer::Relayed> Relayed() {
        return Service([](const peers::OscarPeer& p) { return p.relayed(); });
    }
};

TEST_F(OscarSocketMessages, IcqContactsThatAnnouncedUtf8GetRendezvousMessagesBothWays) {
    TwoIcqAccounts(true);
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "alpha-pw"));
    ASSERT_TRUE(SignOn(b, kIcq, "222222", "beta-pw"));
    EXPECT_EQ(a.host.Events(ImEvent::SignedIn).size(), 1u);
    // Each learns the other's capabilities and address from the arrival.
    ASSERT_TRUE(Knows(a, "222222", kFlagServerRelay | kFlagUtf8));
    ASSERT_TRUE(Knows(b, "111111", kFlagServerRelay | kFlagUtf8));
    EXPECT_EQ(a.Contact("222222")->dc_address.Sv(), "127.0.0.1");
    // The name comes from the sender's own server-side list, where 222222 was seeded as "Bee".
    EXPECT_EQ(a.Contact("222222")->name.Sv(), "Bee");

    const std::string russian =
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // not in code page 1252
    // Two characters of three bytes each, where the Russian text has two bytes per letter, so both
    // sequence lengths pass through the rendezvous form.
    const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC";
    a.session->SendMessage(Message(kIcq, "222222", russian));
    // Waiting for each delivery before the next send fixes the order in the service's log:
    // relayed[0] is the Russian text, relayed[1] the Japanese.
    ASSERT_TRUE(RunUntil([&] { return b.host.Saw(ImEvent::Message); }));
    b.session->SendMessage(Message(kIcq, "111111", japanese));
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::Message); }));

    EXPECT_EQ(b.host.Events(ImEvent::Message)[0].id, "111111");
    EXPECT_EQ(b.host.Events(ImEvent::Message)[0].text, russian);
    EXPECT_EQ(a.host.Events(ImEvent::Message)[0].id, "222222");
    EXPECT_EQ(a.host.Events(ImEvent::Message)[0].text, japanese);
    const auto relayed = Relayed();
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].channel, 2);
    EXPECT_EQ(relayed[0].text, russian);
    EXPECT_EQ(relayed[1].channel, 2);
    // Each receiver acknowledged its rendezvous message.
    EXPECT_TRUE(RunUntil([&] {
        // Polled, since the host may see a message before its acknowledgement has reached the
        // service.
        return Service([](const peers::OscarPeer& p) { return p.acknowledgements(); }) == 2;
    }));
}

TEST_F(OscarSocketMessages, UnlistedIcqContactsTalkInTheCodePageBothWays) {
    TwoIcqAccounts(false);
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "alpha-pw"));
    ASSERT_TRUE(SignOn(b, kIcq, "222222", "beta-pw"));
    a.session->SendMessage(Message(kIcq, "222222", "caf\xC3\xA9 &lt;3"));
    ASSERT_TRUE(RunUntil([&] { return b.host.Saw(ImEvent::Message); }));
    b.session->SendMessage(Message(kIcq, "111111", "na\xC3\xAFve <b>bold</b>"));
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::Message); }));

    EXPECT_EQ(b.host.Events(ImEvent::Message)[0].text, "caf\xC3\xA9 <3");
    EXPECT_EQ(a.host.Events(ImEvent::Message)[0].text, "na\xC3\xAFve bold");
    const auto relayed = Relayed();
    ASSERT_EQ(relayed.size(), 2u);
    // The first text travels with the accent as the single byte E9 and "&lt;" untouched, and
    // arrives with C3 A9 and "<". Entities and tags are therefore resolved by the receiving
    // session, not by the sender.
    EXPECT_EQ(relayed[0].channel, 1);
    EXPECT_EQ(relayed[0].text, "caf\xE9 &lt;3");  // one byte of code page 1252 for the accent
    EXPECT_EQ(relayed[1].text, "na\xEFve <b>bold</b>");
}

TEST_F(OscarSocketMessages, OfflineMessagesMissedNoticesAndSystemMessagesAfterSignOn) {
    TwoIcqAccounts(true);
    // Queued while 222222 is still signed off, so that its sign-on delivers them.
    Setup([](peers::OscarPeer& p) {
        p.QueueMissedNotice("222222", "Some Body");
        p.QueueSystemMessage("222222", "service notice");
    });
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "alpha-pw"));
    // 222222 is listed but offline: the message goes plain and the service keeps it.
    a.session->SendMessage(Message(kIcq, "222222", "see you"));
    // The service must have taken the message before 222222 signs on. Otherwise it could be
    // delivered live and would lack the "Offline Msg: " prefix.
    ASSERT_TRUE(RunUntil([&] { return Relayed().size() == 1; }));
    EXPECT_EQ(Relayed()[0].channel, 1);

    ASSERT_TRUE(SignOn(b, kIcq, "222222", "beta-pw"));
    // Waiting for the deletes too keeps the count below from passing merely because the system
    // message has not been handled yet.
    ASSERT_TRUE(RunUntil([&] {
        return b.host.Saw(ImEvent::MissedMessages) && b.host.Saw(ImEvent::Message) &&
               Service([](const peers::OscarPeer& p) { return p.offline_deletes(); }) == 2;
    }));
    const auto messages = b.host.Events(ImEvent::Message);
    ASSERT_EQ(messages.size(), 1u) << "the system message is never shown";
    EXPECT_EQ(messages[0].id, "111111");
    EXPECT_EQ(messages[0].text, "Offline Msg: see you");
    // Queued as "Some Body"; the event carries the id in lower case and without the blank.
    EXPECT_EQ(b.host.Events(ImEvent::MissedMessages)[0].id, "somebody");
}

TEST_F(OscarSocketMessages, AolAccountsSignInWithTheMd5AnswerAndTalk) {
    Setup([](peers::OscarPeer& p) {
        p.AddAccount("Alice Example", "alice-password", false);
        p.AddAccount("Bob Example", "bob-pw", false);
        // Only Alice lists Bob, so the wait for presence below is on her side alone, and Bob
        // writes to someone he has not listed.
        p.ListOf("Alice Example")->AddContact("Buddies", "Bob Example");
    });
    ASSERT_TRUE(SignOn(a, kAol, "Alice Example", "alice-password"));
    // The account was added as "Bob Example"; signing on as "bobexample" shows that case and
    // blanks do not matter in a screen name.
    ASSERT_TRUE(SignOn(b, kAol, "bobexample", "bob-pw"));
    ASSERT_TRUE(RunUntil([&] {
        return a.Contact("bobexample") && a.Contact("bobexample")->status == kStatusOnline;
    }));

    b.session->SendMessage(Message(kAol, "aliceexample", "hi &lt;there&gt;"));
    ASSERT_TRUE(RunUntil([&] { return a.host.Saw(ImEvent::Message); }));
    a.session->SendMessage(Message(kAol, "bobexample", "<b>caf\xC3\xA9</b>"));
    ASSERT_TRUE(RunUntil([&] { return b.host.Saw(ImEvent::Message); }));

    EXPECT_EQ(a.host.Events(ImEvent::Message)[0].id, "bobexample");
    EXPECT_EQ(a.host.Events(ImEvent::Message)[0].text, "hi <there>");
    EXPECT_EQ(b.host.Events(ImEvent::Message)[0].id, "aliceexample");
    EXPECT_EQ(b.host.Events(ImEvent::Message)[0].text, "caf\xC3\xA9");
    // AOL contacts always get plain messages.
    for (const auto& r : Relayed()) EXPECT_EQ(r.channel, 1);
}

TEST_F(OscarSocketMessages, SigningOffSendsTheClosingFrame) {
    TwoIcqAccounts(false);
    ASSERT_TRUE(SignOn(a, kIcq, "111111", "alpha-pw"));
    // The argument is a point in real time on steady_clock, independent of the fixture's
    // ManualClock.
    a.session->SayGoodbye(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    EXPECT_TRUE(RunUntil(
        [&] { return !Service([](const peers::OscarPeer& p) { return p.SignedIn("111111"); }); }));
    // Destroyed only after the service has seen the sign-off, so the result above is owed to
    // SayGoodbye and not to the destructor.
    a.session.reset();
}

TEST_F(OscarSocketMessages, KeepAlivesGoOutOnceSignedOn) {
    TwoIcqAccounts(false);
    // Start instead of SignOn, because the first KeepAlive has to come while the connection is
    // still being made.
    Start(a, kIcq, "111111", "alpha-pw");
    a.session->KeepAlive();  // still connecting: nothing to send it on
    ASSERT_TRUE(RunUntil([&] {
        return Service([](const peers::OscarPeer& p) { return p.SignOnSettled("111111"); });
    }));
    a.session->KeepAlive();
    a.session->KeepAlive();
    // Three calls but two keep-alives: the early one is dropped, not saved up until the sign-on is
    // through.
    ASSERT_TRUE(RunUntil([&] {
        return Service([](const peers::OscarPeer& p) { return p.KeepAlivesOf("111111"); }) == 2;
    }));
}

// status and relog_pending are alternative outcomes: a final refusal has a non-zero status and no
// relog, a pending relog has status 0. The login and password are views and must refer to storage
// that outlives the parameters, as string literals do.
struct RefusalCase {
    const char* name;
    int32_t service;
    std::string_view login;
    std::string_view password;
    int32_t status;  // disconnection status, 0 for none
    bool relog_pending;
};

class OscarSocketRefusal : public OverSockets, public ::testing::WithParamInterface<RefusalCase> {};

// "999999" comes with the valid password of 111111, so only the number is wrong. "much-too-long"
// has 13 characters, more than the 8 a shortened password keeps, so a second try is still open;
// "wrong" has 5 and is refused outright.
INSTANTIATE_TEST_SUITE_P(
    Cases, OscarSocketRefusal,
    ::testing::Values(RefusalCase{"IcqWrongPassword", kIcq, "111111", "wrong", 3, false},
                      RefusalCase{"IcqUnknownNumber", kIcq, "999999", "alpha-pw", 3, false},
                      RefusalCase{"AolWrongPassword", kAol, "bobexample", "wrong", 3, false},
                      RefusalCase{"AolLongWrongPassword", kAol, "bobexample", "much-too-long", 0,
                                  true}),
    [](const auto& info) { return info.param.name; });

TEST_P(OscarSocketRefusal, TheServiceRefusesTheLogin) {
    Setup([](peers::OscarPeer& p) {
        p.AddAccount("111111", "alpha-pw", true);
        p.AddAccount("bobexample", "bob-pw", false);
    });
    const RefusalCase& param = GetParam();
    Start(a, param.service, param.login, param.password);
    // Either outcome ends the wait; the checks that follow tell which one it was.
    ASSERT_TRUE(RunUntil(
        [&] { return a.session->GetDisconnectionStatus() != 0 || a.session->RelogPending(); }));
    EXPECT_EQ(a.session->GetDisconnectionStatus(), param.status);
    EXPECT_EQ(a.session->RelogPending(), param.relog_pending);
    EXPECT_FALSE(a.host.Saw(ImEvent::SignedIn));
}

TEST_F(OscarSocketMessages, AnAolRelogWithTheShortenedPasswordSignsOn) {
    // The account's password is the first 8 characters of the 10 the session starts with, so the
    // first login fails and only the shortened one can succeed.
    Setup([](peers::OscarPeer& p) { p.AddAccount("bobexample", "12345678", false); });
    Start(a, kAol, "bobexample", "1234567890");
    ASSERT_TRUE(RunUntil([&] { return a.session->RelogPending(); }));
    // The pending relog does not start by itself here; this call sets it off.
    a.session->KeepAlive();  // the manager's tick
    ASSERT_TRUE(RunUntil([&] { return a.ListComplete(); }));
    // The session's account record now holds the password that worked, not the one it was given.
    EXPECT_EQ(a.session->account_record().password.Sv(), "12345678");
    EXPECT_EQ(a.session->GetDisconnectionStatus(), 0);
}

}  // namespace
}  // namespace quillo::oscar::test
