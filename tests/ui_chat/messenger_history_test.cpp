// The window program with a history file: a conversation is kept, and after a restart the chat
// opens with it; the menu command and Ctrl+F open the history window.
#include <gtest/gtest.h>

#include <QTest>

#include "lang/resource_ids.h"
#include "tests/ui_chat/messenger_fixture.h"
#include "tests/ui_chat/ui_chat_support.h"
#include "ui/history/history_window.h"

namespace quillo::testing {
namespace {

class MessengerHistoryTest : public MessengerFixture {
  protected:
    // The fixture's SetUp has already built a program without a history, and the path is read only
    // while building, so the program is made again.
    void SetUp() override {
        MessengerFixture::SetUp();
        history_path_ = folder_.root() + "/data/history.sqlite";
        // Assigning in MakeApp would build the new program before destroying the old one; the
        // reset keeps two from sharing the folder.
        app_.reset();
        MakeApp();
    }
};

TEST_F(MessengerHistoryTest, ARestartShowsTheKeptConversationWhenTheChatOpens) {
    Connect(kJabber);
    const ContactRecord alice = MakeContact({.service = kJabber, .id = "alice@x", .name = "Alice"});
    // Reported first, since a message from an unknown sender brings up a question.
    Report(alice);
    Deliver(alice, "hello from before");
    ASSERT_NE(ChatWindow().ComposeBox(), nullptr);
    ChatWindow().ComposeBox()->setPlainText(QStringLiteral("my answer"));
    ChatWindow().Send();
    ASSERT_EQ(sent_.size(), 1u);

    // Ends the first program before the second opens the same history file.
    app_.reset();
    MakeApp();
    // The new program starts signed out and with no contacts, so both are reported again.
    Connect(kJabber);
    Report(alice);
    Chats().OpenChat(alice);
    const std::vector<ui::ConversationLine>& lines = Chats().ConversationOf("alice@x").lines;
    // The two kept lines, oldest first, and then a separator that closes off the earlier
    // conversation.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "hello from before");
    EXPECT_EQ(lines[0].kind, ui::LineKind::kIncoming);
    EXPECT_EQ(lines[1].text, "my answer");
    EXPECT_EQ(lines[1].kind, ui::LineKind::kOwn);
    EXPECT_EQ(lines[2].kind, ui::LineKind::kSeparator);
}

TEST_F(MessengerHistoryTest, TheMenuCommandAndCtrlFOpenTheHistoryWindow) {
    app_->Start();
    app_->Commands().Run(res::kCmdHistory);
    ui::HistoryWindow* window = app_->HistoryWindowShown();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Hidden first, so that being visible again can only come from the shortcut.
    window->hide();
    app_->Window().activateWindow();
    // Qt runs a window's shortcuts only while that window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app_->Window(), 30000));
    QTest::keyClick(&app_->Window(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace quillo::testing
