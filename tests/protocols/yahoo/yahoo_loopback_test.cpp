// The Yahoo session on a real connection to the scripted server on 127.0.0.1.
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "platform/main_loop.h"
#include "protocols/yahoo/yahoo_net_link.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/ymsg_tcp_peer.h"
#include "tests/protocols/yahoo/yahoo_session_fixture.h"

namespace quillo::testing {
namespace {

// An upper limit only: a wait ends as soon as its condition holds.
constexpr int kWaitMs = 10000;

// Joins a real YahooSession to the scripted server through a main loop that the test itself
// drives. Each test first hands its script to tcp.Serve, then calls Start, then pumps the loop
// until the host has recorded what it is waiting for.
class YahooLoopbackTest : public ::testing::Test {
  protected:
    void Start(const YmsgPeerScript& script, int32_t status) {
        account = AccountRecord(kYahoo, "127.0.0.1", tcp.Port(), script.login, script.password,
                                status, 1);
        session = std::make_unique<YahooSession>(host, account, settings, NetYahooLinks(loop));
        session->Connect();
    }
    // Returns false on timeout, so callers wrap it in ASSERT_TRUE to stop before reading events
    // that never came.
    bool PumpUntil(const std::function<bool()>& done) { return loop.RunUntil(done, kWaitMs); }

    platform::MainLoop loop;
    peers::ScriptedServer tcp;
    RecordingHost host;
    MemorySettings settings;
    AccountRecord account;
    // Declared last and so destroyed first, while the loop, host, account and settings it was
    // built with still exist.
    std::unique_ptr<YahooSession> session;
};

TEST_F(YahooLoopbackTest, SignsInAndTalks) {
    YmsgPeerScript script;
    script.plan = {{0xA1, 0xB2, 0xC3, 0xD4}, 4, 2000};
    script.style.parentheses = true;
    YmsgScriptedServer ymsg(script);
    ymsg.on_login = [](YmsgScriptedServer& s) {
        s.PushBuddyList("Friends:amy,Bob\nWork:carl\n", {3, 11});
        s.PushPresence("amy", "99", "1", "at lunch");
        s.PushPresence("bob", "2");
        s.PushMessage("amy", "<font face=\"Arial\">hello</font>");
    };
    ymsg.on_packet = [](YmsgScriptedServer& s, const peers::YmsgPeerPacket& p) {
        if (p.service == 6) s.PushMessage(p.Value("5"), "got: " + p.Value("14"));
    };
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        return peers::ServeYmsg(
                   c, ymsg, [](const YmsgScriptedServer& s) { return !s.ReceivedOf(6).empty(); }) &&
               c.WaitForClose();
    });
    Start(script, kStatusAway);

    ASSERT_TRUE(PumpUntil([&] { return !host.Events(ImEvent::Message).empty(); }));
    EXPECT_EQ(host.Codes().front(), ImEvent::SignedIn);
    EXPECT_EQ(host.Events(ImEvent::ContactAdded).size(), 3u);
    EXPECT_EQ(FindContactById(session->Contacts(), "amy")->status, kStatusAway);
    EXPECT_EQ(FindContactById(session->Contacts(), "amy")->status_text.ToStd(), u"at lunch");
    EXPECT_EQ(FindContactById(session->Contacts(), "bob")->status, kStatusBusy);
    EXPECT_EQ(host.Events(ImEvent::Message)[0].text, "hello</font>");

    MessageRecord reply(*FindContactById(session->Contacts(), "amy"));
    reply.SetText("hi amy");
    session->SendMessage(reply);
    ASSERT_TRUE(PumpUntil([&] { return host.Events(ImEvent::Message).size() == 2; }));
    EXPECT_EQ(host.Events(ImEvent::Message)[1].text, "got: hi amy");

    session.reset();  // closes the connection; the server's script then ends
    EXPECT_TRUE(tcp.Finish());
    EXPECT_TRUE(ymsg.Problems().empty());
    // The saved status went out after the list: away.
    const auto status = ymsg.ReceivedOf(3);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0].Value("10"), "9");
}

TEST_F(YahooLoopbackTest, SigningOffSendsTheLogoffPacketAndWaitsForItToLeave) {
    YmsgScriptedServer ymsg;
    ymsg.on_login = [](YmsgScriptedServer& s) { s.PushBuddyList("Friends:amy\n"); };
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        return peers::ServeYmsg(
            c, ymsg, [](const YmsgScriptedServer& s) { return !s.ReceivedOf(2).empty(); });
    });
    Start(YmsgPeerScript{}, kStatusOnline);
    ASSERT_TRUE(PumpUntil([&] { return !host.Events(ImEvent::ContactAdded).empty(); }));
    session->SayGoodbye(std::chrono::steady_clock::now() + std::chrono::seconds(1));
    session.reset();
    EXPECT_TRUE(tcp.Finish());
    EXPECT_TRUE(ymsg.Problems().empty());
    EXPECT_EQ(ymsg.ReceivedOf(2).size(), 1u);
}

TEST_F(YahooLoopbackTest, ServerClosingAsksForReconnection) {
    YmsgScriptedServer ymsg;
    ymsg.on_login = [](YmsgScriptedServer& s) { s.PushBuddyList("Friends:amy\n"); };
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        return peers::ServeYmsg(
            c, ymsg, [](const YmsgScriptedServer& s) { return !s.ReceivedOf(4).empty(); });
    });
    Start(YmsgPeerScript{}, kStatusOnline);
    ASSERT_TRUE(PumpUntil([&] { return session->GetDisconnectionStatus() != kNotDisconnected; }));
    EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
    EXPECT_EQ(host.Events(ImEvent::SignedIn).size(), 1u);
    EXPECT_EQ(host.Events(ImEvent::ServiceOffline).size(), 1u);
    EXPECT_TRUE(tcp.Finish());
}

TEST_F(YahooLoopbackTest, TypingBothWays) {
    YmsgScriptedServer ymsg;
    ymsg.on_login = [](YmsgScriptedServer& s) { s.PushBuddyList("Friends:amy\n"); };
    // The service hands the user's typing to amy, and amy's typing back.
    ymsg.on_packet = [](YmsgScriptedServer& s, const peers::YmsgPeerPacket& p) {
        if (p.service == 75)
            s.Push(
                75, 22,
                {{"4", "Amy"}, {"5", "me"}, {"14", " "}, {"13", p.Value("13")}, {"49", "TYPING"}});
    };
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        return peers::ServeYmsg(
                   c, ymsg,
                   [](const YmsgScriptedServer& s) { return s.ReceivedOf(75).size() == 2; }) &&
               c.WaitForClose();
    });
    Start(YmsgPeerScript{}, kStatusOnline);
    ASSERT_TRUE(PumpUntil(
        [&] { return !host.Events(ImEvent::SignedIn).empty() && session->ReadyToSend(); }));
    ContactRecord amy(kYahoo);
    amy.id = "amy";
    session->SendTyping(amy, kChatStateComposing);
    ASSERT_TRUE(PumpUntil([&] { return host.Events(ImEvent::Typing).size() == 1; }));
    session->SendTyping(amy, kChatStatePaused);
    ASSERT_TRUE(PumpUntil([&] { return host.Events(ImEvent::Typing).size() == 2; }));
    const auto typing = host.Events(ImEvent::Typing);
    EXPECT_EQ(typing[0].id, "amy");
    EXPECT_EQ(typing[0].chat_state, kChatStateComposing);
    EXPECT_EQ(typing[1].chat_state, kChatStateActive);
    EXPECT_TRUE(host.Events(ImEvent::Message).empty());

    session.reset();
    EXPECT_TRUE(tcp.Finish());
    EXPECT_TRUE(ymsg.Problems().empty());
    const auto sent = ymsg.ReceivedOf(75);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].status, 22u);
    EXPECT_EQ(sent[0].Value("49"), "TYPING");
    EXPECT_EQ(sent[0].Value("5"), "amy");
    EXPECT_EQ(sent[0].Value("13"), "1");
    EXPECT_EQ(sent[1].Value("13"), "0");
}

}  // namespace
}  // namespace quillo::testing
