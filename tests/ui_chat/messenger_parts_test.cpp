// The contact list and the chats inside the window program: the manager's events reach them
// through the event sink, Return in the list opens a chat, the chat window sends through the
// manager, and a service going offline takes its contacts and chats away.
#include <gtest/gtest.h>

#include <QTest>

#include "lang/resource_ids.h"
#include "storage/settings_store.h"
#include "tests/ui_chat/messenger_fixture.h"
#include "tests/ui_chat/ui_chat_support.h"

namespace quillo::testing {
namespace {

class MessengerPartsTest : public MessengerFixture {};

TEST_F(MessengerPartsTest, ContactsAndChatsFollowTheServicesEvents) {
    app_->Settings().SetWithGroups(true);
    app_->Start();
    Connect(kJabber);
    const ContactRecord ann = MakeContact({.service = kJabber,
                                           .id = "ann@x",
                                           .name = "Ann",
                                           .group = "Friends",
                                           .ref = "Friends",
                                           .status = kStatusOnline});
    const ContactRecord bob = MakeContact({.service = kJabber, .id = "bob@x", .name = "Bob"});
    Report(ann);
    Report(bob);
    ui::ContactListView& list = List();
    ASSERT_TRUE(app_->Window().centralWidget()->isAncestorOf(list.Widget()));
    EXPECT_NE(list.ItemOf(kJabber, "ann@x"), nullptr);
    EXPECT_EQ(list.ItemOf(kJabber, "ann@x")->parent(), list.GroupNodeOf(kJabber, "Friends"));

    // Return on Ann opens her chat.
    list.Tree()->setCurrentItem(const_cast<QTreeWidgetItem*>(list.ItemOf(kJabber, "ann@x")));
    QTest::keyClick(list.Tree(), Qt::Key_Return);
    ASSERT_TRUE(ChatWindow().Exists());
    EXPECT_EQ(ChatWindow().CurrentId().value_or(""), "ann@x");

    // Bob writes: a notice in Ann's chat; the manager hands on what the user sends.
    Deliver(bob, "psst");
    EXPECT_EQ(ChatWindow().OpenChats(), (std::vector<std::string>{"ann@x", "bob@x"}));
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("hello :)"));
    ChatWindow().RunCommand(res::kCmdChatSend);
    EXPECT_EQ(sent_, std::vector<std::string>{"ann@x hello :)"});
    EXPECT_TRUE(ChatWindow().Area()->Display()->toPlainText().contains(
        QStringLiteral("new message from Bob")));

    // Going offline empties the list and closes the service's chats with the window.
    Report(MakeContact({.service = kJabber}), ImEvent::ServiceOffline);
    EXPECT_EQ(list.Tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(list.IsKnown(ann));
    EXPECT_FALSE(ChatWindow().Exists());
    EXPECT_TRUE(presenter_.Shown().empty());
}

TEST_F(MessengerPartsTest, MessagesTheChatsShowGoThroughTheApplicationsBoxes) {
    app_->Start();
    Connect(kMsn);
    app_->Commands().Run(res::kCmdChats);  // no chat open yet
    ASSERT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_EQ(presenter_.Shown()[0].text, LibraryString(res::kStrNoChatOpen));
    EXPECT_EQ(presenter_.Shown()[0].icon, platform::MessageIcon::kInformation);

    // An offline MSN contact cannot be written to.
    const ContactRecord carol = MakeContact({.service = kMsn, .id = "carol@x", .name = "Carol"});
    Report(carol);
    app_->Chats().OpenChat(carol);
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("are you there"));
    ChatWindow().Send();
    ASSERT_EQ(presenter_.Shown().size(), 2u);
    EXPECT_EQ(presenter_.Shown()[1].text, LibraryString(res::kStrContactOffline));
    EXPECT_TRUE(sent_.empty());

    // A stranger's message asks first.
    presenter_.answer = platform::MessageAnswer::kNo;
    Deliver(MakeContact({.service = kMsn, .id = "eve@x"}), "hi");
    ASSERT_EQ(presenter_.Shown().size(), 3u);
    EXPECT_EQ(presenter_.Shown()[2].buttons, platform::MessageButtons::kYesNo);
    EXPECT_TRUE(presenter_.Shown()[2].text.contains(QStringLiteral("eve@x")));
    EXPECT_EQ(ChatWindow().CurrentId().value_or(""), "carol@x");
}

}  // namespace
}  // namespace quillo::testing
