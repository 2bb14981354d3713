// The window program signed in to a real Prosody on loopback with the real Jabber session, the
// loop run inside Qt's: the contact it adds appears in the contact list and comes online once
// the other side grants it, that contact's message opens the chat window, and the reply typed
// there reaches the other side. The other side is the messenger's core without a window.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "platform/qt/qt_loop_bridge.h"
#include "protocols/xmpp/xmpp_sessions.h"
#include "tests/integration/messenger.h"
#include "tests/integration/prosody_server.h"
#include "tests/ui_chat/messenger_fixture.h"

namespace quillo::testing {
namespace {

constexpr int kWaitMs = 15000;
const std::string kDomain = integration::ProsodyServer::kDomain;

class ProsodyChatTest : public MessengerFixture {
  protected:
    void SetUp() override {
        ASSERT_TRUE(prosody_.Start({{"rosa", "rosa-pw"}, {"tom", "tom-pw"}})) << prosody_.Failure();
        app_loop_ = &system_loop_;
        sessions_ = [this](SessionManager& m) { xmpp::RegisterXmppSessions(m, system_loop_); };
        MessengerFixture::SetUp();
    }
    void TearDown() override {
        if (HasFailure())
            std::cerr << "tom's events:" << tom_.Pending() << "\n" << prosody_.LogTail();
        MessengerFixture::TearDown();
    }

    bool TomAwaits(const std::string& line) { return tom_.Await("5: " + line, kWaitMs); }

    integration::ProsodyServer prosody_;
    platform::MainLoop system_loop_;
    platform::QtLoopBridge bridge_{system_loop_};
    integration::Messenger tom_;
};

TEST_F(ProsodyChatTest, SignInAddAContactChatWithItAndSignOut) {
    // Tom, signed in and available.
    tom_.manager().Start(AccountRecord(kJabber, "127.0.0.1", prosody_.PlainPort(), "tom@" + kDomain,
                                       "tom-pw", kStatusOnline, 3));
    ASSERT_TRUE(TomAwaits("contact 5 id=tom@" + kDomain + " status=1 text=Logged in"));

    // Rosa signs in through the window's status command.
    app_->Settings().SetWithGroups(true);
    app_->Start();
    AccountRecord rosa = app_->Settings().LoadAccount(kJabber);
    rosa.host = "127.0.0.1";
    rosa.port = prosody_.PlainPort();
    rosa.login = StrView8("rosa@" + kDomain);
    rosa.password = "rosa-pw";
    app_->Settings().SaveAccount(rosa);
    app_->Commands().Run(res::kCmdJabberOnline);
    ASSERT_TRUE(WaitUntil([&] { return app_->States().IsConnected(kJabber); }, kWaitMs));

    // She adds Tom (what the add-contact dialog sends); he grants it and comes online for her.
    ContactRecord tom(kJabber);
    tom.id = StrView8("tom@" + kDomain);
    tom.name = "Tom";
    tom.group = "Friends";
    app_->Manager().AddContact(tom);
    ui::ContactListView& list = List();
    ASSERT_TRUE(WaitUntil([&] { return list.ItemOf(kJabber, tom.id) != nullptr; }, kWaitMs));
    EXPECT_EQ(list.ItemOf(kJabber, tom.id)->text(0), QStringLiteral("Tom"));
    ASSERT_TRUE(TomAwaits("contact 12 id=rosa@" + kDomain + " status=1"));
    ContactRecord grant(kJabber);
    grant.id = StrView8("rosa@" + kDomain);
    grant.code = ImEvent::AuthorisationGrant;
    tom_.manager().AnswerAuthorisation(grant);
    ASSERT_TRUE(WaitUntil(
        [&] {
            const ContactRecord* listed = list.FindContact(tom.id);
            return listed != nullptr && listed->status == kStatusOnline;
        },
        kWaitMs));

    // Tom writes: the chat window opens on him, with the picture of his smile.
    MessageRecord hello(kJabber);
    hello.contact = ContactRecord(kJabber);
    hello.contact.id = StrView8("rosa@" + kDomain);
    hello.SetText("Hi Rosa :) are you there?");
    tom_.manager().SendMessage(hello);
    ASSERT_TRUE(WaitUntil([&] { return ChatWindow().Exists(); }, kWaitMs));
    EXPECT_EQ(ChatWindow().CurrentId().value_or(""), tom.id.ToStd());
    const QString shown = ChatWindow().Area()->Display()->toPlainText();
    EXPECT_TRUE(shown.contains(QStringLiteral("Tom (")));
    EXPECT_TRUE(shown.contains(QStringLiteral(" are you there?")));
    EXPECT_TRUE(QString::fromUtf16(ChatWindow().Area()->View().Document().Data(),
                                   ChatWindow().Area()->View().Document().Length())
                    .contains(QStringLiteral("<img src = AmusedSmile>")));
    EXPECT_TRUE(presenter_.Shown().empty());

    // Her reply, typed in the compose box, reaches Tom.
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("Yes (y) & you?"));
    ChatWindow().RunCommand(res::kCmdChatSend);
    EXPECT_TRUE(ChatWindow().ComposeBox()->toPlainText().isEmpty());
    EXPECT_TRUE(TomAwaits("message 4 from=rosa@" + kDomain + " text=Yes (y) & you?"));

    // Offline: the list empties and the chat window closes with the service's last chat.
    app_->Commands().Run(res::kCmdJabberOffline);
    EXPECT_FALSE(ChatWindow().Exists());
    EXPECT_EQ(list.Tree()->topLevelItemCount(), 0);
}

}  // namespace
}  // namespace quillo::testing
