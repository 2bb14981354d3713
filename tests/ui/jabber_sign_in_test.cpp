// The window with a real Jabber session against the scripted XMPP server on loopback, the loop
// run inside Qt's as in the program: requesting online signs in, the roster reaches the contact
// list, the status bar shows the status, and offline closes the connection.
#include <gmock/gmock.h>

#include "lang/resource_ids.h"
#include "platform/qt/qt_loop_bridge.h"
#include "protocols/xmpp/xmpp_sessions.h"
#include "protocols/xmpp/xmpp_settings.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/xmpp_peer.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;

constexpr int kWaitMs = 10000;

class JabberSignInTest : public UiFixture {
  protected:
    void SetUp() override {
        app_loop_ = &system_loop_;
        sessions_ = [this](SessionManager& m) { xmpp::RegisterXmppSessions(m, system_loop_); };
        UiFixture::SetUp();
    }
    // The application goes before the loop it runs on.
    void TearDown() override { app_.reset(); }

    platform::MainLoop system_loop_;
    platform::QtLoopBridge bridge_{system_loop_};
};

TEST_F(JabberSignInTest, OnlineSignsInShowsTheRosterAndOfflineSignsOut) {
    peers::ScriptedServer server;
    server.Serve([](peers::PeerConnection& c) {
        peers::XmppPeer peer(c);
        return peer.SignIn("example.com", "me", "secret",
                           "<item jid='ann@example.com' name='Ann'/>") &&
               c.WaitForClose(kWaitMs);
    });
    AccountRecord account = app_->Settings().LoadAccount(kJabber);
    account.host = "127.0.0.1";
    account.port = server.Port();
    account.login = "me@example.com";
    account.password = "secret";
    app_->Settings().SaveAccount(account);
    // The scripted server speaks no TLS.
    app_->Settings().SetInt(xmpp::kJabberAllowUnencrypted, 1);
    app_->Start();

    app_->Commands().Run(res::kCmdJabberOnline);
    ASSERT_TRUE(WaitUntil([&] { return app_->States().IsConnected(kJabber); }, kWaitMs));
    EXPECT_EQ(app_->Window().ServiceBar()->ShownIcons()[kJabber - 1], 255);
    EXPECT_TRUE(WaitUntil(
        [&] { return std::count(log_.begin(), log_.end(), "list add 5 ann@example.com") == 1; },
        kWaitMs));

    app_->Commands().Run(res::kCmdJabberOffline);
    EXPECT_EQ(app_->States().StateOf(kJabber), ui::ConnectionState::kOffline);
    EXPECT_THAT(Take("list clear"), ElementsAre("list clear 5"));
    EXPECT_TRUE(server.Finish());
}

}  // namespace
}  // namespace quillo::testing
