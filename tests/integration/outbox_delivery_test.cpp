// The outbox with the real XMPP session and history against a scripted server on loopback: a
// message whose connection fails under it waits in the outbox, goes out once after the
// reconnection, and its receipt marks its row delivered; a message the account sent from
// another device is kept in the history as the user's own line.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "protocols/xmpp/xmpp_net_link.h"
#include "protocols/xmpp/xmpp_session.h"
#include "storage/history/history.h"
#include "tests/integration/messenger.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/xmpp_peer.h"
#include "tests/storage/temp_folder.h"

namespace quillo::integration {
namespace {

using history::DeliveryState;
using history::Direction;
using peers::PeerConnection;
using peers::ScriptedServer;
using peers::XmppPeer;

// The real connection, until the test cuts it: then every write is refused, as by a socket that
// has just failed, and the close the socket would report follows when the test says.
class CuttableLink final : public xmpp::XmppLink {
  public:
    CuttableLink(std::unique_ptr<xmpp::XmppLink> real, ConnectionListener& listener)
        : real_(std::move(real)), listener_(listener) {}
    void SetTarget(StrView8 host, int32_t port, bool secure) override {
        real_->SetTarget(host, port, secure);
    }
    bool Connect() override { return real_->Connect(); }
    int32_t Send(StrView8 bytes) override { return cut_ ? 0 : real_->Send(bytes); }
    bool StartTls() override { return real_->StartTls(); }
    void Disconnect() override { real_->Disconnect(); }
    void EndLoginExchange() override { real_->EndLoginExchange(); }

    void Cut() {
        cut_ = true;
        real_->Disconnect();
    }
    void ReportClosed() { listener_.OnClosed(kClosedOnError); }

  private:
    std::unique_ptr<xmpp::XmppLink> real_;
    ConnectionListener& listener_;
    bool cut_ = false;
};

// One old-style sign-in (digest login, empty roster) and the presence that follows it.
bool SignIn(XmppPeer& peer) {
    std::string presence;
    return peer.SignIn("localhost", "me", "pw", "") && peer.ReadUntil("</presence>", presence);
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class OutboxDeliveryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(history_.Open(folder_.Path("history.sqlite")));
        m_.manager().SetMessageLog(&history_.Recorder());
        m_.manager().SetOutbox(&history_.Outbox());
        // The sessions of the program, each on a connection the test can cut.
        m_.manager().RegisterFactory(
            kJabber,
            [this](SessionHost& host, AccountRecord& account,
                   SettingsAccess&) -> std::unique_ptr<ImSession> {
                xmpp::XmppLinkFactory links = [this](ConnectionListener& listener,
                                                     int32_t chunk_size) {
                    auto link = std::make_unique<CuttableLink>(
                        xmpp::NetLinkFactory(m_.loop())(listener, chunk_size), listener);
                    last_link_ = link.get();
                    return std::unique_ptr<xmpp::XmppLink>(std::move(link));
                };
                xmpp::XmppSessionOptions options;
                options.allow_unencrypted = true;
                return std::make_unique<xmpp::XmppSession>(host, account, links, m_.loop().clock(),
                                                           options);
            });
    }
    void TearDown() override {
        m_.manager().StopAll();
        m_.manager().SetOutbox(nullptr);
        m_.manager().SetMessageLog(nullptr);
    }
    void Start(uint16_t port) {
        m_.manager().Start(
            AccountRecord(kJabber, "127.0.0.1", port, "me@localhost", "pw", kStatusOnline, 3));
    }
    std::vector<history::HistoryEntry> Kept(const std::string& contact) {
        return history_.Read().Latest({kJabber, contact, "me@localhost"}, 10);
    }
    std::vector<history::HistoryEntry> KeptOutgoing(const std::string& contact) {
        std::vector<history::HistoryEntry> out;
        for (history::HistoryEntry& entry : Kept(contact))
            if (entry.direction == Direction::kOut) out.push_back(std::move(entry));
        return out;
    }

    testing::TempFolder folder_;
    history::History history_;
    Messenger m_;
    CuttableLink* last_link_ = nullptr;
};

TEST_F(OutboxDeliveryTest, ASendFailureWaitsThenGoesOutOnceAndItsReceiptMarksItDelivered) {
    ScriptedServer server;
    server.Run([](ScriptedServer& s) {
        std::unique_ptr<PeerConnection> first = s.Accept();
        if (!first) return s.Fail("no first connection");
        XmppPeer one(*first);
        // Its word after the sign-in tells the test that everything before it has arrived.
        if (!SignIn(one) || !one.Send("<message from='ann@localhost/home' type='chat'><body>"
                                      "there?</body></message>"))
            return s.Fail("first sign-in");
        // The client cut this connection; the message comes on the next one, once.
        std::unique_ptr<PeerConnection> second = s.Accept();
        if (!second) return s.Fail("no second connection");
        XmppPeer two(*second);
        if (!two.SignIn("localhost", "me", "pw", "")) return s.Fail("second sign-in");
        // The outbox may send before or after the presence.
        const std::string message = peers::xmpp_client::Message("ann@localhost", "lost link", 1);
        std::string sent;
        if (!two.ReadUntil("</message>", sent) || !sent.ends_with(message))
            return s.Fail("the message: " + sent);
        return two.Send(
                   "<message from='ann@localhost/home'><received "
                   "xmlns='urn:xmpp:receipts' id='Quillomsg_1'/></message>") &&
               two.WaitForClose() && one.ReceivedInClear().find("lost link") == std::string::npos &&
               Occurrences(two.ReceivedInClear(), "lost link") == 1;
    });
    Start(server.Port());
    ASSERT_TRUE(m_.Await("5: message 4 from=ann@localhost text=there?")) << m_.Pending();

    last_link_->Cut();
    ContactRecord ann(kJabber);
    ann.id = "ann@localhost";
    MessageRecord message(ann);
    message.SetText("lost link");
    EXPECT_EQ(m_.manager().SendMessage(message), 1u);
    EXPECT_TRUE(m_.Await("5: message 240 from=ann@localhost text=lost link local_id=1"))
        << m_.Pending();
    ASSERT_EQ(KeptOutgoing("ann@localhost").size(), 1u);
    EXPECT_EQ(KeptOutgoing("ann@localhost")[0].state, DeliveryState::kQueued);

    // The close report follows; the next tick signs in again and the outbox sends it.
    last_link_->ReportClosed();
    m_.AdvanceTimers(SessionManager::kIntervalMs + 100);
    EXPECT_TRUE(m_.Await("5: message 241 from=ann@localhost text=lost link local_id=1"))
        << m_.Pending();
    EXPECT_TRUE(m_.Await("5: message 201 from=ann@localhost text= local_id=1")) << m_.Pending();
    const auto kept = KeptOutgoing("ann@localhost");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "lost link");
    EXPECT_EQ(kept[0].state, DeliveryState::kDelivered);
    m_.manager().Stop(kJabber);
    EXPECT_TRUE(server.Finish());
}

TEST_F(OutboxDeliveryTest, AMessageSentFromAnotherDeviceIsKeptAsTheUsersOwnLine) {
    ScriptedServer server;
    server.Serve([](PeerConnection& c) {
        XmppPeer peer(c);
        return SignIn(peer) &&
               peer.Send(
                   "<message from='ann@localhost/home' type='chat'><body>where are "
                   "you?</body></message>"
                   "<message from='me@localhost' to='me@localhost/Quillo'><sent "
                   "xmlns='urn:xmpp:carbons:2'><forwarded xmlns='urn:xmpp:forward:0'>"
                   "<message from='me@localhost/phone' to='ann@localhost' type='chat'>"
                   "<body>on my way</body></message></forwarded></sent></message>") &&
               peer.WaitForClose();
    });
    Start(server.Port());
    ASSERT_TRUE(m_.Await("5: message 150 from=ann@localhost text=on my way")) << m_.Pending();
    const auto kept = Kept("ann@localhost");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].direction, Direction::kIn);
    EXPECT_EQ(kept[1].text, "on my way");
    EXPECT_EQ(kept[1].direction, Direction::kOut);
    EXPECT_EQ(kept[1].state, DeliveryState::kSent);
    m_.manager().Stop(kJabber);
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::integration
