// The window program with a real Jabber session against the scripted XMPP server on loopback,
// the loop run inside Qt's as in the program: the roster reaches the contact list, a message
// from a contact opens the chat window, and what the user sends there reaches the server.
#include <gtest/gtest.h>

#include "lang/resource_ids.h"
#include "platform/qt/qt_loop_bridge.h"
#include "protocols/xmpp/xmpp_sessions.h"
#include "protocols/xmpp/xmpp_settings.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/xmpp_peer.h"
#include "tests/ui_chat/messenger_fixture.h"

namespace quillo::testing {
namespace {

// Limit in milliseconds for each wait, on the test's side and on the server's.
constexpr int kWaitMs = 10000;

class JabberChatTest : public MessengerFixture {
  protected:
    void SetUp() override {
        // Both members are set before the fixture's SetUp, because that builds the program with
        // them. The fixture's own loop runs on a manual clock; sockets need this one. With
        // sessions_ set, the sessions that only write down messages are not registered.
        app_loop_ = &system_loop_;
        sessions_ = [this](SessionManager& m) { xmpp::RegisterXmppSessions(m, system_loop_); };
        MessengerFixture::SetUp();
    }

    // The bridge refers to the loop, so it is declared after it and goes first. Both go before the
    // fixture's members, but TearDown has already destroyed the program that uses the loop.
    platform::MainLoop system_loop_;
    platform::QtLoopBridge bridge_{system_loop_};
};

TEST_F(JabberChatTest, RosterMessageAndReplyTravelBetweenTheServerAndTheWindows) {
    peers::ScriptedServer server;
    // The steps run in order and && stops at the first that fails. The last one waits for the
    // client to hang up, so the script cannot succeed until the test goes offline.
    server.Serve([](peers::PeerConnection& c) {
        peers::XmppPeer peer(c);
        return peer.SignIn(
                   "example.com", "me", "secret",
                   "<item jid='ann@example.com' name='Ann'><group>Friends</group></item>") &&
               peer.Expect(
                   "<presence><status>Logged in</status><priority>5</priority></presence>") &&
               peer.Send(
                   "<presence from='ann@example.com/home'><status>at home</status></presence>"
                   "<message from='ann@example.com/home' type='chat'>"
                   "<body>hi :) &amp; welcome</body></message>") &&
               // Typing into the compose box told Ann, once; then the message, numbered.
               peer.Expect(peers::xmpp_client::ChatState("ann@example.com", "composing")) &&
               peer.Expect(
                   peers::xmpp_client::Message("ann@example.com", "hello (l) &amp; thanks", 1)) &&
               c.WaitForClose(kWaitMs);
    });
    // Without groups the contact would not be looked for under a Friends node below.
    app_->Settings().SetWithGroups(true);
    // The scripted server speaks no TLS.
    app_->Settings().SetInt(xmpp::kJabberAllowUnencrypted, 1);
    app_->Start();
    // The login's domain is what the server signs in as; the host and port given here send the
    // connection to loopback instead. The account has to be stored before the online command.
    SetAccount(kJabber, "me@example.com", "127.0.0.1", server.Port());
    app_->Commands().Run(res::kCmdJabberOnline);

    ui::ContactListView& list = List();
    // The roster comes over a socket, so its arrival has to be waited for; the assertion also
    // guards the pointer used next.
    ASSERT_TRUE(
        WaitUntil([&] { return list.ItemOf(kJabber, "ann@example.com") != nullptr; }, kWaitMs));
    EXPECT_EQ(list.ItemOf(kJabber, "ann@example.com")->parent(),
              list.GroupNodeOf(kJabber, "Friends"));
    ASSERT_TRUE(WaitUntil([&] { return ChatWindow().Exists(); }, kWaitMs));
    EXPECT_EQ(ChatWindow().CurrentId().value_or(""), "ann@example.com");
    // The smiley is a picture and not characters in the plain text, so only the words after it are
    // looked for. They show a plain & where the wire had &amp;, and the line is headed by the
    // roster's name, not the address.
    const QString shown = ChatWindow().Area()->Display()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Ann (")));
    EXPECT_TRUE(shown.contains(QStringLiteral(" & welcome")));
    // Needs no wait of its own: the server sent the presence ahead of the message that opened the
    // window.
    EXPECT_EQ(list.FindContact("ann@example.com")->status_text.ToStd(), u"at home");
    EXPECT_TRUE(presenter_.Shown().empty());  // a roster contact: no question

    // Setting the text counts as typing, which is why the script expects the composing state
    // before the message. On the wire the & is escaped again.
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("hello (l) & thanks"));
    ChatWindow().RunCommand(res::kCmdChatSend);
    EXPECT_TRUE(ChatWindow().ComposeBox()->toPlainText().isEmpty());

    // The reply went out at once; offline then ends the connection, and the chat goes with the
    // service.
    app_->Commands().Run(res::kCmdJabberOffline);
    // Comes after the offline command because the script's last step waits for the connection to
    // close.
    EXPECT_TRUE(server.Finish());
    EXPECT_FALSE(ChatWindow().Exists());
    EXPECT_EQ(list.Tree()->topLevelItemCount(), 0);
}

TEST_F(JabberChatTest, TypingShowsInTheHeaderAndReceiptsAndErrorsOnTheLines) {
    peers::ScriptedServer server;
    // The number passed to Message is the one at the end of the message's id: the receipt names
    // Quillomsg_1 for "one" and the error Quillomsg_2 for "two". Sending ends a spell of typing,
    // so composing is expected again before the second message.
    server.Serve([](peers::PeerConnection& c) {
        peers::XmppPeer peer(c);
        const std::string states = "xmlns='http://jabber.org/protocol/chatstates'";
        return peer.SignIn("example.com", "me", "secret",
                           "<item jid='ann@example.com' name='Ann'/>") &&
               peer.Expect(
                   "<presence><status>Logged in</status><priority>5</priority></presence>") &&
               peer.Send(
                   "<presence from='ann@example.com/home'/>"
                   "<message from='ann@example.com/home' type='chat'><body>hi</body>"
                   "</message>"
                   "<message from='ann@example.com/home' type='chat'><composing " +
                   states + "/></message>") &&
               peer.Expect(peers::xmpp_client::ChatState("ann@example.com", "composing")) &&
               peer.Expect(peers::xmpp_client::Message("ann@example.com", "one", 1)) &&
               peer.Send("<message from='ann@example.com/home' type='chat'><paused " + states +
                         "/></message>"
                         "<message from='ann@example.com/home'><received "
                         "xmlns='urn:xmpp:receipts' id='Quillomsg_1'/></message>") &&
               peer.Expect(peers::xmpp_client::ChatState("ann@example.com", "composing")) &&
               peer.Expect(peers::xmpp_client::Message("ann@example.com", "two", 2)) &&
               peer.Send(
                   "<message from='ann@example.com' id='Quillomsg_2' type='error'>"
                   "<error type='cancel'><service-unavailable "
                   "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></message>") &&
               c.WaitForClose(kWaitMs);
    });
    // The scripted server speaks no TLS.
    app_->Settings().SetInt(xmpp::kJabberAllowUnencrypted, 1);
    app_->Start();
    SetAccount(kJabber, "me@example.com", "127.0.0.1", server.Port());
    app_->Commands().Run(res::kCmdJabberOnline);

    ASSERT_TRUE(WaitUntil([&] { return ChatWindow().Exists(); }, kWaitMs));
    ASSERT_NE(ChatWindow().HeaderStatus(), nullptr);
    const QString typing = QStringLiteral("typing\u2026");
    // The sign cannot vanish before it is seen: the server sends paused only after it has received
    // "one", which is sent further down.
    ASSERT_TRUE(
        WaitUntil([&] { return ChatWindow().HeaderStatus()->text().contains(typing); }, kWaitMs));
    // Ann's is the only chat, so it is row 0.
    EXPECT_TRUE(ChatWindow().ChatList()->item(0)->text().contains(typing));
    // The typing sign is no line of the chat.
    EXPECT_FALSE(ChatWindow().Area()->Display()->toPlainText().contains(typing));

    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("one"));
    ChatWindow().RunCommand(res::kCmdChatSend);
    // Paused ends the sign; the receipt marks the line delivered.
    ASSERT_TRUE(WaitUntil(
        [&] { return ChatWindow().Area()->Display()->toPlainText().contains(u"one \u2713"); },
        kWaitMs));
    // No wait is needed, since paused precedes the receipt in the same send; once the tick shows,
    // the sign must be gone.
    EXPECT_FALSE(ChatWindow().HeaderStatus()->text().contains(typing));
    EXPECT_FALSE(ChatWindow().ChatList()->item(0)->text().contains(typing));

    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("two"));
    ChatWindow().RunCommand(res::kCmdChatSend);
    // The error carries no text of its own, so the line ends with the name of its condition
    // element, service-unavailable. The whole display is printed if the wait runs out.
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ChatWindow().Area()->Display()->toPlainText().contains(
                u"two \u2717 the server could not deliver this message: service-unavailable");
        },
        kWaitMs))
        << ChatWindow().Area()->Display()->toPlainText().toStdString();
    app_->Commands().Run(res::kCmdJabberOffline);
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::testing
