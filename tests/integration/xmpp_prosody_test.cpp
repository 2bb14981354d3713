// Jabber and Google Talk end to end: the session manager with the real XMPP sessions and
// connections against a real Prosody on loopback, in its default security configuration. The
// Jabber accounts use the client port (STARTTLS), the Google Talk accounts the direct-TLS port.
// Users of "localhost" sign in over SASL, users of "legacy.localhost" with the legacy login.
// Each test has its own users.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "tests/integration/prosody_fixture.h"
#include "tests/integration/tcp_forwarder.h"

namespace quillo::integration {
namespace {

TEST_F(ProsodyTest, StartTlsThenScramWhereTheLegacyLoginIsNotOffered) {
    ASSERT_TRUE(SignInWith(Jabber("sam"), {.starttls = 1, .sasl_challenges = 1}));
    // Direct TLS to the same host: SCRAM again, without STARTTLS.
    ASSERT_TRUE(SignInWith(Google("ned"), {.sasl_challenges = 1}));
    BecomeFriends("sam", "ned");
    Send(kJabber, "ned", "over SCRAM");
    EXPECT_TRUE(Await(kGoogleTalk, "message 4 from=sam@localhost text=over SCRAM"));
}

TEST_F(ProsodyTest, StartTlsThenTheLegacyLoginWhereItIsOffered) {
    ASSERT_TRUE(SignInWith(Jabber("leo"), {.starttls = 1, .legacy_logins = 1}));
    ASSERT_TRUE(SignInWith(Google("liz"), {.legacy_logins = 1}));

    BecomeFriends("leo", "liz");
    Send(kJabber, "liz", "legacy & <safe>");
    EXPECT_TRUE(Await(kGoogleTalk, "message 4 from=leo@legacy.localhost text=legacy & <safe>"));
    Send(kGoogleTalk, "leo", "back");
    EXPECT_TRUE(Await(kJabber, "message 4 from=liz@legacy.localhost text=back"));
    // The roster is kept by the server: the next sign-in brings it.
    m_.manager().Stop(kJabber);
    ASSERT_TRUE(Await(kJabber, "offline"));
    ASSERT_TRUE(SignIn(Jabber("leo")));
    EXPECT_TRUE(
        Await(kJabber, "contact 2 id=liz@legacy.localhost name=liz@legacy.localhost status=0"));
}

TEST_F(ProsodyTest, SignInReceivesTheRosterWithGroups) {
    ASSERT_TRUE(SignIn(Jabber("rosa")));
    m_.manager().AddContact(Contact(kJabber, "tom", "Tom Thumb", "Friends"));
    ASSERT_TRUE(Await(
        kJabber, "contact 2 id=tom@localhost name=Tom Thumb group=Friends ref=Friends status=0"));
    m_.manager().AddContact(Contact(kJabber, "nobody", "", "~"));
    ASSERT_TRUE(Await(kJabber, "contact 2 id=nobody@localhost group=~ ref=~ status=0"));

    m_.manager().Stop(kJabber);
    ASSERT_TRUE(Await(kJabber, "offline"));
    ASSERT_TRUE(SignIn(Jabber("rosa")));
    EXPECT_TRUE(Await(
        kJabber, "contact 2 id=tom@localhost name=Tom Thumb group=Friends ref=Friends status=0"));
    EXPECT_TRUE(Await(
        kJabber, "contact 2 id=nobody@localhost name=nobody@localhost group=~ ref=~ status=0"));
}

TEST_F(ProsodyTest, PresenceStatusesAndMessagesBothWays) {
    ASSERT_TRUE(SignIn(Jabber("ann")));  // a password with markup characters and a non-ASCII letter
    ASSERT_TRUE(SignIn(Google("ben")));
    BecomeFriends("ann", "ben");

    const std::string to_ben =
        "Gr\xC3\xBC\xC3\x9F"
        "e <b>bold</b> & \"quoted\" 'single' \xE2\x82\xAC \xF0\x9F\x98\x80";
    Send(kJabber, "ben", to_ben);
    EXPECT_TRUE(Await(kGoogleTalk, "message 4 from=ann@localhost text=" + to_ben));
    const std::string to_ann =
        "line one\nline two &amp; <not a tag> \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
    Send(kGoogleTalk, "ann", to_ann);
    EXPECT_TRUE(Await(kJabber, "message 4 from=ben@localhost text=" + to_ann));

    struct Step {
        int32_t status;
        std::string text;
        std::string seen;  // what ben sees of ann
    } steps[] = {
        {kStatusBusy, "", "status=2"},
        {kStatusBusy, "In a meeting", "status=2 text=In a meeting"},
        {kStatusFreeForChat, "", "status=1"},
        {kStatusFreeForChat, "Chatty & <happy>", "status=1 text=Chatty & <happy>"},
        {kStatusNotAvailable, "", "status=4"},
        {kStatusNotAvailable, "Gone \xC3\xA0 la plage", "status=4 text=Gone \xC3\xA0 la plage"},
        {kStatusAway, "", "status=5"},
        {kStatusAway, "Lunch \"soon\"", "status=5 text=Lunch \"soon\""},
        {kStatusOnline, "", "status=1 text=Logged in"},
        {kStatusOnline, "Back", "status=1 text=Back"},
        {kStatusOffline, "", "status=0 text=Logged out"},
        {kStatusOnline, "", "status=1 text=Logged in"},
        {kStatusOffline, "not sent", "status=0 text=Logged out"},
        {kStatusAway, "", "status=5"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        SCOPED_TRACE(step.text);
        m_.manager().SetStatus(kJabber, step.status, step.text);
        EXPECT_TRUE(Await(kGoogleTalk, "contact 5 id=ann@localhost " + step.seen));
    }
    // Invisible: ben sees ann go offline, whatever text she gives.
    m_.manager().SetStatus(kJabber, kStatusInvisible, "");
    EXPECT_TRUE(Await(kGoogleTalk, "contact 5 id=ann@localhost status=0"));
    m_.manager().SetStatus(kJabber, kStatusInvisible, "hidden");
    m_.manager().SetStatus(kJabber, kStatusNotAvailable, "");
    EXPECT_TRUE(Await(kGoogleTalk, "contact 5 id=ann@localhost status=4"));
    // And the other way round.
    m_.manager().SetStatus(kGoogleTalk, kStatusAway, "Walking the dog");
    EXPECT_TRUE(Await(kJabber, "contact 5 id=ben@localhost status=5 text=Walking the dog"));
}

TEST_F(ProsodyTest, TheStrongestScramTheServerOffersIsTaken) {
    // This host keeps SHA-256 keys; over TLS 1.3 this Prosody offers no -PLUS variant (its only
    // binding, tls-unique, is not defined there).
    const int before = SharedProsody()->CountLogLines({"mechanism='SCRAM-SHA-256'"});
    ASSERT_TRUE(SignInWith(Jabber("sam"), {.starttls = 1, .sasl_challenges = 1}));
    EXPECT_EQ(SharedProsody()->CountLogLines({"mechanism='SCRAM-SHA-256'"}) - before, 1);
}

// Prosody does not know the presence type "invisible". Invisible is an unavailable presence:
// the contact sees the user offline while the user stays signed in. (This server then routes
// messages to the user's bare address as to an offline user; only those to the session's own
// address reach it.)
TEST_F(ProsodyTest, InvisibleIsOfflineToContactsWhileTheUserStaysSignedIn) {
    ASSERT_TRUE(SignIn(Jabber("iris")));
    ASSERT_TRUE(SignIn(Google("otto")));
    BecomeFriends("iris", "otto");

    m_.manager().SetStatus(kJabber, kStatusInvisible, "behind the curtain");
    ASSERT_TRUE(Await(kGoogleTalk, "contact 5 id=iris@localhost status=0"));
    EXPECT_TRUE(m_.manager().IsRunning(kJabber));
    Send(kJabber, "otto", "yes, hidden");
    EXPECT_TRUE(Await(kGoogleTalk, "message 4 from=iris@localhost text=yes, hidden"));
    // Nothing has shown her: the next status is the first ben sees.
    m_.manager().SetStatus(kJabber, kStatusAway, "");
    EXPECT_TRUE(Await(kGoogleTalk, "contact 5 id=iris@localhost status=5"));
}

// The same user signed in twice (Jabber and Google Talk both reach this server): what one
// session sends to a third user appears in the other as the user's own line.
TEST_F(ProsodyTest, WhatAnotherDeviceSentIsShownAsAnOwnLine) {
    ASSERT_TRUE(SignIn(Jabber("pat")));
    ASSERT_TRUE(SignIn(Google("pat")));
    // Both sessions have carbons on once the server has taken their requests (its answer wakes
    // the loop).
    ASSERT_TRUE(m_.PumpUntil([] {
        return SharedProsody()->CountLogLines({"pat@localhost/", "enabled carbons"}) == 2;
    }));
    Messenger other;
    other.manager().Start(Jabber("quin"));
    ASSERT_TRUE(other.Await("5: contact 8 id=quin@localhost status=0"));
    ASSERT_TRUE(other.Await("5: contact 5 id=quin@localhost status=1 text=Logged in"));

    Send(kJabber, "quin", "from my desk");
    EXPECT_TRUE(Await(kGoogleTalk, "message 150 from=quin@localhost text=from my desk"));
    EXPECT_TRUE(other.Await("5: message 4 from=pat@localhost text=from my desk"));
    // A message to the user reaches both sessions once each, as a plain message.
    MessageRecord reply(Contact(kJabber, "pat"));
    reply.SetText("got it");
    other.manager().SendMessage(reply);
    EXPECT_TRUE(Await(kJabber, "message 4 from=quin@localhost text=got it"));
    EXPECT_TRUE(Await(kGoogleTalk, "message 4 from=quin@localhost text=got it"));
    other.manager().Stop(kJabber);
}

TEST_F(ProsodyTest, RenameAndRemoveAContact) {
    ASSERT_TRUE(SignIn(Jabber("cara")));
    ASSERT_TRUE(SignIn(Google("dan")));
    BecomeFriends("cara", "dan");

    m_.manager().RenameContact(Contact(kJabber, "dan", "Danny", "Pals"));
    ASSERT_TRUE(
        Await(kJabber, "contact 16 id=dan@localhost name=Danny group=Pals ref=Pals status=0"));
    m_.manager().RemoveContact(Contact(kJabber, "dan", "Danny", "Pals"));
    ASSERT_TRUE(
        Await(kJabber, "contact 3 id=dan@localhost name=Danny group=Pals ref=Pals status=0"));
    // Dan learns that cara withdrew the subscription, and sees her go offline.
    EXPECT_TRUE(Await(kGoogleTalk, "contact 61 id=cara@localhost status=1"));
    EXPECT_TRUE(Await(kGoogleTalk, "contact 5 id=cara@localhost status=0"));

    // The next sign-in shows the renamed-then-removed contact gone, the other side still there.
    m_.manager().Stop(kJabber);
    ASSERT_TRUE(SignIn(Jabber("cara")));
    m_.manager().Stop(kGoogleTalk);
    ASSERT_TRUE(SignIn(Google("dan")));
    EXPECT_TRUE(Await(kGoogleTalk, "contact 2 id=cara@localhost name=cara@localhost status=0"));
}

// The relay cuts the connection while another user floods the account with messages. Stream
// management resumes the stream on a new connection: the server resends what the client had
// not confirmed, and every message is shown exactly once, in order, without a new sign-in.
TEST_F(ProsodyTest, AStreamCutInAFloodIsResumedWithEveryMessageOnceInOrder) {
    TcpForwarder relay(SharedProsody()->PlainPort());
    ASSERT_NE(relay.Port(), 0);
    ASSERT_TRUE(SignIn(Jabber("vic", relay.Port())));
    ASSERT_TRUE(SignIn(Google("wes")));
    constexpr int kMessages = 1000;
    for (int i = 0; i < kMessages; ++i) Send(kGoogleTalk, "vic", "flood " + std::to_string(i));
    const std::string prefix = "5: message 4 from=wes@localhost text=flood ";
    ASSERT_TRUE(m_.PumpUntil([&] { return m_.Count(prefix) >= 100; }));
    relay.CutAll();
    EXPECT_LT(m_.Count(prefix), kMessages);  // the rest was still on its way
    ASSERT_TRUE(m_.PumpUntil([&] { return m_.Count(prefix) >= kMessages; }, 60000))
        << m_.Count(prefix) << " messages";
    // Anything resent twice would have come before this answer, which the resumed stream
    // carries both ways.
    Send(kJabber, "wes", "all there");
    ASSERT_TRUE(Await(kGoogleTalk, "message 4 from=vic@localhost text=all there"));
    const std::vector<std::string> shown = m_.TakeAll(prefix);
    ASSERT_EQ(shown.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(shown[i], prefix + std::to_string(i));
    EXPECT_EQ(relay.Accepted(), 2);
    EXPECT_EQ(m_.Count("5: contact 8"), 0);  // no new sign-in
    EXPECT_EQ(m_.Count("5: notice 1"), 0);
    EXPECT_TRUE(m_.manager().IsRunning(kJabber));
}

TEST_F(ProsodyTest, AWrongPasswordIsRefusedAndNotRetried) {
    for (const char* user : {"hal", "lex"}) {  // SCRAM, and the legacy login
        SCOPED_TRACE(user);
        AccountRecord account = Jabber(user);
        account.password = "not-the-password";
        m_.manager().Start(account);
        ASSERT_TRUE(Await(kJabber, "notice 1 Jabber: DISCONNECTION_STATUS_AUTHORIZATION_FAILED"));
        m_.AdvanceTimers(300);
        EXPECT_TRUE(Await(kJabber, "offline"));
        EXPECT_FALSE(m_.manager().IsRunning(kJabber));
    }
}

}  // namespace
}  // namespace quillo::integration
