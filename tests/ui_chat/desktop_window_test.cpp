// The desktop layout driven as a user drives it, with real mouse and key events on Qt's offscreen
// platform: a double-click opens a chat, the contact's menu removes after a question, the
// windows come back where they were left, the chat keys, and a message for a chat in the
// background raises one desktop notification (on a notification service of the test's own bus)
// and marks the chat unread.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <map>
#include <string>

#include "core/conversation/conversation_states.h"
#include "lang/resource_ids.h"
#include "tests/ui_chat/fake_notification_service.h"
#include "tests/ui_chat/messenger_fixture.h"
#include "tests/ui_chat/ui_chat_support.h"
#include "ui/contact_list/contact_item_delegate.h"

namespace quillo::testing {
namespace {

class DesktopWindowTest : public MessengerFixture {
  protected:
    void SetUp() override {
        MessengerFixture::SetUp();
        app_->Start();
        Connect(kJabber);
        Report(ann_);
        Report(bob_);
        DrainEvents();
    }

    QTreeWidgetItem* ItemOf(const ContactRecord& contact) {
        return const_cast<QTreeWidgetItem*>(List().ItemOf(contact.protocol, contact.id));
    }
    // The item's middle in the main window's coordinates (where the window system clicks).
    QPoint PointOf(const ContactRecord& contact) {
        ui::ContactTree& tree = *List().Tree();
        const QPoint in_view = tree.visualItemRect(ItemOf(contact)).center();
        return tree.viewport()->mapTo(&app_->Window(), in_view);
    }
    QWindow* MainHandle() { return app_->Window().windowHandle(); }
    QStringList ChatEntries() {
        QStringList texts;
        QListWidget& list = *ChatWindow().ChatList();
        for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
        return texts;
    }
    // Right-click on the contact, then a click on the menu item of command.
    void ChooseFromMenu(const ContactRecord& contact, uint32_t command) {
        QTest::mouseClick(MainHandle(), Qt::RightButton, {}, PointOf(contact));
        ASSERT_TRUE(
            WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* chosen = nullptr;
        for (QAction* item : menu->actions()) {
            if (item->data().toUInt() == command) chosen = item;
        }
        ASSERT_NE(chosen, nullptr) << command;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        DrainEvents();
    }

    const ContactRecord ann_ =
        MakeContact({.service = kJabber, .id = "ann@x", .name = "Ann", .status = kStatusOnline});
    const ContactRecord bob_ =
        MakeContact({.service = kJabber, .id = "bob@x", .name = "Bob", .status = kStatusAway});
};

TEST_F(DesktopWindowTest, DoubleClickOnAContactOpensItsChatInAWindowOfItsOwn) {
    QTest::mouseDClick(MainHandle(), Qt::LeftButton, {}, PointOf(bob_));
    ASSERT_TRUE(ChatWindow().Exists());
    EXPECT_EQ(ChatWindow().CurrentId().value_or(""), "bob@x");
    // Not over the main window: a window of its own, named after the contact and the service.
    EXPECT_TRUE(ChatWindow().Dialog()->isWindow());
    EXPECT_EQ(ChatWindow().Dialog()->parentWidget(), nullptr);
    EXPECT_EQ(ChatWindow().Dialog()->windowTitle(), QStringLiteral("Bob (Jabber)"));
    EXPECT_EQ(ChatWindow().HeaderStatus()->text(), QStringLiteral("Away"));
    // The chat list stays beside the compose box.
    EXPECT_TRUE(ChatWindow().ChatList()->isVisible());
    EXPECT_TRUE(ChatWindow().ComposeBox()->isVisible());
}

TEST_F(DesktopWindowTest, TheContactMenuRemovesOnlyAfterTheUserSaysYes) {
    presenter_.answer = platform::MessageAnswer::kNo;
    ChooseFromMenu(bob_, res::kCmdRemoveAsk);
    ASSERT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_EQ(presenter_.Shown()[0].text,
              QStringLiteral("Do you want to remove Bob from your contact list?"));
    EXPECT_TRUE(sent_.empty());

    presenter_.answer = platform::MessageAnswer::kYes;
    ChooseFromMenu(bob_, res::kCmdRemoveAsk);
    EXPECT_EQ(presenter_.Shown().size(), 2u);
    EXPECT_EQ(sent_, std::vector<std::string>{"remove bob@x"});
}

TEST_F(DesktopWindowTest, DeleteAsksAndTheContactMenuSendsAMessage) {
    presenter_.answer = platform::MessageAnswer::kYes;
    List().Tree()->setCurrentItem(ItemOf(ann_));
    QTest::keyClick(List().Tree(), Qt::Key_Delete);
    DrainEvents();
    EXPECT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_EQ(sent_, std::vector<std::string>{"remove ann@x"});

    ChooseFromMenu(bob_, res::kCmdSendMessage);
    ASSERT_TRUE(ChatWindow().Exists());
    EXPECT_EQ(ChatWindow().CurrentId().value_or(""), "bob@x");
}

TEST_F(DesktopWindowTest, WindowsComeBackWhereTheyWereLeftAfterARestart) {
    app_->Window().setGeometry(120, 90, 380, 610);
    app_->Chats().OpenChat(ann_);
    ui::ChatWindow& chat = ChatWindow();
    chat.Dialog()->setGeometry(500, 100, 640, 450);
    QSplitter* splitter = chat.Dialog()->findChild<QSplitter*>(QStringLiteral("chat_splitter"));
    ASSERT_NE(splitter, nullptr);
    splitter->setSizes({210, 430});
    DrainEvents();
    const QList<int> sizes = splitter->sizes();

    app_.reset();  // the end of the program keeps the places in the settings file
    MakeApp();
    app_->Start();
    EXPECT_EQ(app_->Window().geometry(), QRect(120, 90, 380, 610));
    Connect(kJabber);
    Report(ann_);
    app_->Chats().OpenChat(ann_);
    EXPECT_EQ(ChatWindow().Dialog()->geometry(), QRect(500, 100, 640, 450));
    splitter = ChatWindow().Dialog()->findChild<QSplitter*>(QStringLiteral("chat_splitter"));
    ASSERT_NE(splitter, nullptr);
    EXPECT_EQ(splitter->sizes().front(), sizes.front());
}

TEST_F(DesktopWindowTest, ChatKeysSwitchAndCloseChatsAndEnterSends) {
    app_->Chats().OpenChat(ann_);
    app_->Chats().OpenChat(bob_);
    ui::ChatWindow& chat = ChatWindow();
    QPlainTextEdit* compose = chat.ComposeBox();
    ASSERT_EQ(chat.CurrentId().value_or(""), "bob@x");
    // The keys act in the chat window when it is the window in front.
    chat.BringToFront();
    ASSERT_TRUE(WaitUntil([&chat] { return chat.Dialog()->isActiveWindow(); }));
    QTest::keyClick(compose, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(chat.CurrentId().value_or(""), "ann@x");
    QTest::keyClick(compose, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(chat.CurrentId().value_or(""), "bob@x");
    QTest::keyClick(compose, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(chat.CurrentId().value_or(""), "ann@x");

    // A new settings file sends with Enter; Shift+Enter breaks the line.
    QTest::keyClicks(compose, QStringLiteral("two"));
    QTest::keyClick(compose, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(compose, QStringLiteral("lines"));
    QTest::keyClick(compose, Qt::Key_Return);
    DrainEvents();
    EXPECT_EQ(sent_, std::vector<std::string>{"ann@x two\nlines"});

    QTest::keyClick(compose, Qt::Key_W, Qt::ControlModifier);
    DrainEvents();
    ASSERT_TRUE(chat.Exists());
    EXPECT_EQ(chat.OpenChats(), std::vector<std::string>{"bob@x"});
}

TEST_F(DesktopWindowTest, AStoredSendByEnterOffIsHonoured) {
    app_->Settings().SetSendByEnter(false);
    app_->Chats().OpenChat(ann_);
    QPlainTextEdit* compose = ChatWindow().ComposeBox();
    QTest::keyClicks(compose, QStringLiteral("no"));
    QTest::keyClick(compose, Qt::Key_Return);
    DrainEvents();
    EXPECT_TRUE(sent_.empty());
    EXPECT_EQ(compose->toPlainText(), QStringLiteral("no\n"));
}

TEST_F(DesktopWindowTest, AMessageForAChatInTheBackgroundRaisesOneNotificationAndMarksItUnread) {
    FakeNotificationService service;
    ASSERT_FALSE(service.Address().isEmpty()) << "dbus-daemon did not start";
    // The program as it starts with the notification service on the bus.
    app_.reset();
    notification_bus_ = [&service] { return service.ClientBus(); };
    MakeApp();
    app_->Start();
    Connect(kJabber);
    Report(ann_);
    Report(bob_);
    app_->Chats().OpenChat(ann_);
    ChatWindow().BringToFront();
    ASSERT_TRUE(WaitUntil([this] { return ChatWindow().Dialog()->isActiveWindow(); }));

    Deliver(ann_, "in front");  // the chat on screen: read at once, nothing announced
    Deliver(bob_, "Are you there?\nSecond line");
    ASSERT_TRUE(WaitUntil([&service] { return !service.shown.empty(); }));
    DrainEvents();
    ASSERT_EQ(service.shown.size(), 1u);
    EXPECT_EQ(service.shown[0].title, QStringLiteral("Bob"));
    EXPECT_EQ(service.shown[0].body, QStringLiteral("Are you there?"));
    EXPECT_TRUE(service.shown[0].actions.contains(QStringLiteral("default")));

    EXPECT_EQ(ChatEntries(), (QStringList{"Ann", "Bob (1)"}));
    EXPECT_EQ(app_->UnreadMessages(), 1);
    EXPECT_TRUE(ItemOf(bob_)->font(0).bold());
    EXPECT_FALSE(ItemOf(ann_)->font(0).bold());

    // Clicking the notification brings Bob's chat up; read, it loses its marks.
    service.Click(service.shown[0].id);
    ASSERT_TRUE(WaitUntil([this] { return ChatWindow().CurrentId().value_or("") == "bob@x"; }));
    EXPECT_EQ(ChatEntries(), (QStringList{"Ann", "Bob"}));
    EXPECT_EQ(app_->UnreadMessages(), 0);
    EXPECT_FALSE(ItemOf(bob_)->font(0).bold());
}

// The window counts by the command-line client's rule: the same events leave the same counts,
// until the window's focus reads the chat in front and closing a chat forgets its count.
TEST_F(DesktopWindowTest, TheWindowCountsUnreadMessagesAsTheCommandLineClientDoes) {
    ConversationStates cli(loop_.timers());
    const auto both = [&](const ContactRecord& from, ImEvent code, const char* text,
                          int32_t chat_state = kChatStateActive) {
        MessageRecord event(from);
        event.code = code;
        event.SetText(StrView8::FromCString(text));
        event.chat_state = chat_state;
        app_->Manager().Notify(event);
        cli.OnEvent(event);
    };
    app_->Chats().OpenChat(ann_);
    app_->Chats().OpenChat(bob_);
    ASSERT_TRUE(WaitUntil([this] { return ChatWindow().Dialog()->isActiveWindow(); }));
    app_->Window().activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return app_->Window().isActiveWindow(); }));

    // Bob's chat is in front, but in a window without the focus: it counts too.
    both(ann_, ImEvent::Message, "one");
    both(ann_, ImEvent::Typing, "", kChatStateComposing);
    both(ann_, ImEvent::Message, "");  // nothing to read
    both(ann_, ImEvent::Message, "two");
    both(bob_, ImEvent::Message, "three");
    DrainEvents();
    EXPECT_EQ(ChatEntries(), (QStringList{"Ann (2)", "Bob (1)"}));
    EXPECT_EQ(cli.Unread(kJabber, "ann@x"), 2);
    EXPECT_EQ(cli.Unread(kJabber, "bob@x"), 1);
    EXPECT_EQ(app_->UnreadMessages(), 3);
    EXPECT_TRUE(ItemOf(bob_)->font(0).bold());

    ChatWindow().BringToFront();
    ASSERT_TRUE(WaitUntil([this] { return ChatWindow().Dialog()->isActiveWindow(); }));
    EXPECT_EQ(ChatEntries(), (QStringList{"Ann (2)", "Bob"}));
    EXPECT_EQ(app_->UnreadMessages(), 2);
    EXPECT_FALSE(ItemOf(bob_)->font(0).bold());
    both(bob_, ImEvent::Message, "read at once");
    EXPECT_EQ(ChatEntries(), (QStringList{"Ann (2)", "Bob"}));

    ChatWindow().CloseChatOf("ann@x");
    EXPECT_EQ(app_->UnreadMessages(), 0);
    EXPECT_FALSE(ItemOf(ann_)->font(0).bold());
    EXPECT_EQ(Chats().States().UnreadChats(), 0);
}

// The chat list, the tray and the contact list's bold marks read one count: after every step of
// a day's events they agree. A contact is bold while the chat with its id has unread messages,
// on every service that lists that id (the chats are one per id).
TEST_F(DesktopWindowTest, TheTrayAndTheBoldContactsAgreeWithTheChatListAfterEveryEvent) {
    const ContactRecord ann_on_msn =
        MakeContact({.service = kMsn, .id = "ann@x", .name = "Ann", .status = kStatusOnline});
    const ContactRecord cat =
        MakeContact({.service = kMsn, .id = "cat@m", .name = "Cat", .status = kStatusOnline});
    Connect(kMsn);
    Report(ann_on_msn);
    Report(cat);
    app_->Chats().OpenChat(ann_);
    app_->Chats().OpenChat(bob_);
    ASSERT_TRUE(WaitUntil([this] { return ChatWindow().Dialog()->isActiveWindow(); }));
    const auto main_in_front = [this] {
        app_->Window().activateWindow();
        ASSERT_TRUE(WaitUntil([this] { return app_->Window().isActiveWindow(); }));
    };
    main_in_front();

    // The chat list's count of each chat by the entry's text: "Bob (2)".
    const auto listed_counts = [this] {
        std::map<std::string, int> counts;  // name -> unread
        static const QRegularExpression counted(QStringLiteral("^(.*) \\((\\d+)\\)$"));
        for (const QString& entry : ChatEntries()) {
            const QRegularExpressionMatch match = counted.match(entry);
            counts[(match.hasMatch() ? match.captured(1) : entry).toStdString()] =
                match.hasMatch() ? match.captured(2).toInt() : 0;
        }
        return counts;
    };
    const auto agree = [&](const char* step, std::map<std::string, int> expected) {
        SCOPED_TRACE(step);
        DrainEvents();
        const std::map<std::string, int> counts = listed_counts();
        EXPECT_EQ(counts, expected);
        int total = 0;
        for (const auto& [name, count] : counts) total += count;
        EXPECT_EQ(app_->UnreadMessages(), total);
        for (const ContactRecord* contact : {&ann_, &ann_on_msn, &bob_, &cat}) {
            const QTreeWidgetItem* item = List().ItemOf(contact->protocol, contact->id);
            if (item == nullptr) continue;  // its service went offline
            const auto found = counts.find(contact->name.ToStd());
            const bool unread = found != counts.end() && found->second > 0;
            EXPECT_EQ(item->font(0).bold(), unread)
                << contact->protocol << " " << contact->id.ToStd();
        }
    };

    Deliver(ann_, "one");
    Deliver(ann_on_msn, "two");  // the same id: Ann's one chat
    Deliver(bob_, "three");
    agree("messages in the background", {{"Ann", 2}, {"Bob", 1}});
    Deliver(cat, "four");
    agree("a new chat", {{"Ann", 2}, {"Bob", 1}, {"Cat", 1}});
    ChatWindow().BringToFront();
    ASSERT_TRUE(WaitUntil([this] { return ChatWindow().Dialog()->isActiveWindow(); }));
    agree("the chat in front is read", {{"Ann", 2}, {"Bob", 0}, {"Cat", 1}});
    Deliver(bob_, "read at once");
    agree("a message for the focused chat", {{"Ann", 2}, {"Bob", 0}, {"Cat", 1}});
    main_in_front();
    Deliver(cat, "five");
    agree("the window lost the focus", {{"Ann", 2}, {"Bob", 0}, {"Cat", 2}});
    app_->Requests().Request(kMsn, kStatusOffline);
    agree("MSN went offline", {{"Ann", 2}, {"Bob", 0}});
    Connect(kMsn);
    Report(ann_on_msn);
    agree("MSN is back: Ann's chat still unread", {{"Ann", 2}, {"Bob", 0}});
    ChatWindow().CloseChatOf("ann@x");
    agree("a closed chat forgets its count", {{"Bob", 0}});
    EXPECT_EQ(Chats().States().UnreadChats(), 0);
}

TEST_F(DesktopWindowTest, TheStatusBarSquaresTellTheirStateAndOpenTheServicesMenu) {
    ui::ServiceStatusBar& bar = *app_->Window().ServiceBar();
    const QPoint jabber = bar.SquareOf(kJabber).center();
    EXPECT_EQ(bar.ServiceAt(jabber), kJabber);
    QTest::mouseClick(&bar, Qt::LeftButton, {}, jabber);
    ASSERT_TRUE(WaitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(menu, app_->StatusMenu()->ServiceMenu(kJabber));
    menu->close();

    for (const auto& [service, text] :
         {std::pair{kJabber, "Jabber: Online"}, std::pair{kMsn, "MSN: Offline"}}) {
        const QPoint square = bar.SquareOf(service).center();
        QHelpEvent help(QEvent::ToolTip, square, bar.mapToGlobal(square));
        QApplication::sendEvent(&bar, &help);
        EXPECT_EQ(QToolTip::text(), QString::fromUtf8(text));
    }
}

TEST_F(DesktopWindowTest, TheChatHeaderFollowsTheContactsStatus) {
    app_->Chats().OpenChat(ann_);
    ContactRecord away = ann_;
    away.status = kStatusAway;
    away.status_text = u"lunch";
    Report(away, ImEvent::ContactStatus);
    EXPECT_EQ(ChatWindow().HeaderStatus()->text(), QStringLiteral("Away — lunch"));
    EXPECT_EQ(ItemOf(ann_)->data(0, ui::kStatusTextRole).toString(), QStringLiteral("lunch"));
}

// The first start: the welcome pane in the list's place; its button opens the account dialog,
// where Enter confirms, and the list comes back.
class FirstStartTest : public MessengerFixture {};

TEST_F(FirstStartTest, TheWelcomePaneOpensTheAccountDialogAndGivesWayToTheList) {
    app_->Start();
    ui::MainWindow& window = app_->Window();
    ASSERT_TRUE(window.ShowsWelcome());
    auto* button =
        window.WelcomePane()->findChild<QPushButton*>(QStringLiteral("welcome_add_account"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Add an account…"));

    bool typed = false;
    QTimer typing;  // acts once the modal dialog has come up
    QObject::connect(&typing, &QTimer::timeout, [&typed, &typing] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        typing.stop();
        auto* login = dialog->findChild<QLineEdit*>(QStringLiteral("control_1010"));
        auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("control_1011"));
        if (login == nullptr || password == nullptr) return;
        QTest::keyClicks(login, QStringLiteral("12345678"));
        QTest::keyClicks(password, QStringLiteral("secret"));
        QTest::keyClick(password, Qt::Key_Return);
        typed = true;
    });
    typing.start(10);
    QTest::mouseClick(button, Qt::LeftButton);  // returns once the dialog has ended
    EXPECT_TRUE(typed);
    EXPECT_EQ(app_->Settings().LoadAccount(kIcq).login.ToStd(), "12345678");
    EXPECT_FALSE(window.ShowsWelcome());
}

TEST_F(DesktopWindowTest, CtrlQExits) {
    bool quit = false;
    app_.reset();
    MakeApp();
    app_->Start();
    QObject::connect(app_->Window().CommandBar()->FindCommand(res::kCmdExit), &QAction::triggered,
                     [&quit] { quit = true; });
    app_->Window().activateWindow();
    ASSERT_TRUE(WaitUntil([this] { return app_->Window().isActiveWindow(); }));
    QTest::keyClick(&app_->Window(), Qt::Key_Q, Qt::ControlModifier);
    DrainEvents();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(app_->Window().isVisible());
}

}  // namespace
}  // namespace quillo::testing
