#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "protocols/yahoo/yahoo_auth.h"
#include "tests/peers/ymsg_challenge_maker.h"
#include "tests/protocols/yahoo/yahoo_session_fixture.h"

namespace quillo::testing {
namespace {

TEST_F(YahooSessionTest, ConnectUsesTheAccountAndWaitsForTheConnection) {
    session->Connect();
    EXPECT_EQ(link().host, "scs.example");
    EXPECT_EQ(link().port, 5050);
    EXPECT_TRUE(link().connect_called);
    session->KeepAlive();
    EXPECT_TRUE(link().sent.empty());  // nothing goes out before the connection is up
    listener().OnConnected();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].service, 76);
    EXPECT_EQ(sent[0].body_length, 0);
}

TEST_F(YahooSessionTest, LoginSignsInWithTheFirstBuddyList) {
    SignIn();
    const auto answers = server->ReceivedOf(84);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].session_id, 0x5A55AA56u);
    EXPECT_EQ(answers[0].status, 0x5A55AA56u);
    EXPECT_EQ(answers[0].Value("6").size(), 50u);
    EXPECT_EQ(answers[0].Value("96").size(), 50u);
    std::vector<std::string> order;
    for (const auto& [k, v] : answers[0].pairs) order.push_back(k);
    EXPECT_EQ(order, (std::vector<std::string>{"6", "96", "0", "2", "1", "135", "148"}));

    // Event SignedIn once, before the contacts; then the saved status (online: back, empty body).
    const std::vector<ImEvent> codes = host.Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes[0], ImEvent::SignedIn);
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 1u);
    const auto back = server->ReceivedOf(4);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].session_id, server->script().session_id);
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    EXPECT_TRUE(session->ReadyToSend());

    // A second list does not sign in again.
    server->PushBuddyList("More:dan\n");
    DeliverPushed();
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 1u);
}

TEST_F(YahooSessionTest, InvisibleLoginAnswerCarriesStatus12) {
    // The account is changed after the session was built and still counts, because its status is
    // read at login.
    account.status = kStatusInvisible;
    SignIn();
    const auto answers = server->ReceivedOf(84);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 12u);
    // The status is told twice: in the header of the answer and again in a service 3 packet after
    // the sign-in.
    const auto status = server->ReceivedOf(3);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].Value("10"), "12");
}

TEST_F(YahooSessionTest, SavedStatusTextIsAnnouncedAfterLogin) {
    account.status = kStatusAway;
    account.status_text = "out for lunch";
    SignIn();
    const auto status = server->ReceivedOf(3);
    ASSERT_EQ(status.size(), 1u);
    // With a text, key 10 is "99" whatever the status is, so being away shows only in the "1" of
    // key 47.
    EXPECT_EQ(status[0].pairs,
              (YmsgPeerPairs{{"10", "99"}, {"19", "out for lunch"}, {"47", "1"}, {"97", "1"}}));
}

TEST_F(YahooSessionTest, ChallengeWithParenthesesAndEveryDepth) {
    for (int32_t depth = 0; depth <= 4; ++depth) {
        YmsgPeerScript script;
        // The counts are 1, 101, 201, 301 and 401 for depths 0 to 4, and the even depths are
        // written with parentheses. SignIn does the checking: it fails unless the server accepts
        // the answer.
        script.plan = {{0xC0, 0x01, static_cast<uint8_t>(depth), 0x7F}, depth, 100 * depth + 1};
        script.style.parentheses = depth % 2 == 0;
        MakeSession(script);
        SignIn();
    }
}

TEST_F(YahooSessionTest, WrongPasswordIsALoginRefusal) {
    account.password = "wrong";
    Connect();
    Pump();
    EXPECT_TRUE(server->Refused());
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectLoginRefused);
    EXPECT_EQ(host.disconnection_notes, 1);
    // The server then closes; the refusal stays the reason.
    listener().OnClosed(kClosedByPeer);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectLoginRefused);
    EXPECT_EQ(host.disconnection_notes, 1);
    EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), 1u);
}

TEST_F(YahooSessionTest, UnanswerableChallengeIsAServiceFailure) {
    // Twenty bytes whose target no depth and count reproduce: the search runs to its end.
    const std::string challenge = "a+b-c*d/e%f^g&h|a+b-c*d/e%f^g&h|a+b-c*d/e%f^g&h|a+b-c*d/e%f^";
    // Makes sure the challenge decodes to its full length, so that the failure below comes from
    // the search and not from a malformed text.
    ASSERT_EQ(DecodeYahooChallenge(challenge).length, kYahooDecodedLength);
    Connect();
    // Drops the packet sent so far, so that the empty result after the challenge means no answer
    // was given.
    Sent();
    Deliver(YmsgPeerBytes(76, 0, 0, {}));
    Sent();
    Deliver(YmsgPeerBytes(87, 1, 77, {{"94", challenge}}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
    EXPECT_TRUE(link().disconnected);
    // A peer's close must not replace the failure with the reconnect status that a lost link gets.
    listener().OnClosed(kClosedByPeer);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
}

// Each answer means a search of up to a third of a million digests on the loop thread; a server
// repeating its challenge must not make the session search again and again.
TEST_F(YahooSessionTest, ChallengeIsAnsweredOncePerConnection) {
    SignIn();
    Sent();
    // The greatest depth and count used here stand for the longest search, the case where
    // repeating it would cost most.
    const peers::YmsgChallengePlan slowest{{1, 2, 3, 4}, 4, kYahooMaxCount};
    const std::string again = YmsgPeerBytes(87, 1, 77, {{"94", peers::MakeYmsgChallenge(slowest)}});
    for (int i = 0; i < 3; ++i) Deliver(again);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);

    // A new connection is a new login.
    session->Connect();
    listener().OnConnected();
    Sent();
    Deliver(YmsgPeerBytes(76, 0, 0, {}));
    Sent();
    Deliver(again);
    const auto answers = Sent();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].service, 84);
}

TEST_F(YahooSessionTest, ChallengeWithoutKey94IsNotAnswered) {
    Connect();
    Sent();
    // A challenge packet without its text is passed over and the connection stays up.
    Deliver(YmsgPeerBytes(87, 1, 77, {{"1", "alice"}}));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
}

TEST_F(YahooSessionTest, LostConnectionAsksForReconnection) {
    SignIn();
    host.events.clear();
    listener().OnClosed(kClosedOnError);
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_EQ(host.Codes(), (std::vector<ImEvent>{ImEvent::ServiceOffline}));
    EXPECT_EQ(host.events[0].protocol, kYahoo);
    session->SetStatus(kStatusBusy);
    EXPECT_TRUE(link().sent.empty());
    listener().OnClosed(kClosedOnError);  // reported once only
    EXPECT_EQ(host.events.size(), 1u);
}

TEST_F(YahooSessionTest, ConnectionThatCannotStartIsALostConnection) {
    next_connect_result = false;
    session->Connect();
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), 1u);
}

TEST_F(YahooSessionTest, ReplacedConnectionIsKeptButSilenced) {
    session->Connect();
    // The reference survives the second Connect because links holds pointers, not the states
    // themselves.
    FakeLinkState& first = link();
    session->Connect();
    EXPECT_EQ(links.size(), 2u);
    EXPECT_TRUE(first.disconnected);
    // Late calls from the replaced connection must neither send the first packet nor mark the new
    // connection as lost.
    first.listener->OnConnected();
    first.listener->OnClosed(kClosedOnError);
    EXPECT_TRUE(first.sent.empty());
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    listener().OnConnected();
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(YahooSessionTest, CodepageSettingIsWrittenBackUnchanged) {
    // Nothing has set the value yet: building the session in the fixture's constructor wrote the
    // default "0".
    EXPECT_EQ(settings.values.at("Codepage"), "0");
    settings.SetInt("Codepage", 1251);
    MakeSession();
    EXPECT_EQ(session->CodePage(), 1251);
    EXPECT_EQ(settings.values.at("Codepage"), "1251");
}

TEST_F(YahooSessionTest, ServerSignOffEndsTheSession) {
    SignIn();
    host.events.clear();
    server->PushServerSignOff();
    DeliverPushed();
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectFailed);
    EXPECT_EQ(host.Codes(), (std::vector<ImEvent>{ImEvent::ServiceOffline}));
    EXPECT_TRUE(link().disconnected);
    listener().OnClosed(kClosedByPeer);  // the closing connection adds nothing
    EXPECT_EQ(host.events.size(), 1u);
    session->KeepAlive();
    EXPECT_TRUE(link().sent.empty());
}

}  // namespace
}  // namespace quillo::testing
