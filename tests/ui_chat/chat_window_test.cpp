// The chats: incoming messages and the unknown-sender question, the notice in the chat on
// screen, sending and its refusals, closing chats, the keys of the chat list and the compose
// box, and how a conversation is drawn.
#include "ui/chat/chat_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <string>

#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "platform/qt/program_icons.h"
#include "tests/support/posted_reactions.h"
#include "ui/chat/chat_manager.h"
#include "ui/picker/smile_picker_popup.h"
#include "ui_chat_support.h"

namespace quillo::ui {
namespace {

using testing::ContactSpec;
using testing::DrainEvents;
using testing::LibraryString;
using testing::MakeContact;
using testing::MakeMessage;

class ChatTest : public ::testing::Test {
  protected:
    // Members are initialised before this body runs, so the contacts declared at the end of the
    // class can be listed already. A message from a listed contact raises no unknown-sender
    // question; a test that wants the question makes a contact of its own.
    ChatTest() {
        for (const ContactRecord* c : {&alice, &bob, &carol, &dave}) host.List(*c);
    }

    ChatWindow& Window() { return chats.Window(); }
    // A message as the session manager delivers it: stamped with the host's time.
    void Deliver(const ContactRecord& from, const char* text) {
        MessageRecord message = MakeMessage(from, text);
        const platform::LocalTime& t = host.now;
        // The values are given by position, and the day of the week stands between month and day.
        // Keep this order when changing it: the fields have no names here that would reveal a
        // swap.
        message.time = {t.year, t.month,  t.day_of_week, t.day,
                        t.hour, t.minute, t.second,      t.milliseconds};
        chats.ReceiveMessage(message);
    }
    // One message and the end of its event loop turn, when the display takes the new lines.
    void Receive(const ContactRecord& from, const char* text) {
        Deliver(from, text);
        // Runs what the delivery posted. Without it Shown() would still give the text from before
        // the message.
        QCoreApplication::sendPostedEvents();
    }
    // The HTML the current conversation's view holds.
    QString Document() {
        // The HTML gets a new line at once, while the display waits for the posted events. Tests
        // can therefore check Document() directly after a call, but need Receive() or an event run
        // before Shown().
        const StrView16 document = Window().Area()->View().Document();
        return QString::fromUtf16(document.Data(), document.Length());
    }
    QString Shown() { return Window().Area()->Display()->toPlainText(); }
    QStringList Entries() {
        QStringList texts;
        QListWidget& list = *Window().ChatList();
        for (int row = 0; row < list.count(); ++row) texts << list.item(row)->text();
        return texts;
    }
    // Gives -1 when no entry has exactly this text. The row is looked up afresh at each use,
    // because closing a chat can change the rows.
    int RowOf(const char* name) {
        return static_cast<int>(Entries().indexOf(QString::fromUtf8(name)));
    }
    // An empty string stands for no current chat, so a comparison fails cleanly instead of reading
    // an empty optional.
    std::string Current() { return Window().CurrentId().value_or(""); }
    // Replaces the whole content without any key event. Tests about keys use QTest::keyClicks
    // instead.
    void Type(const QString& text) { Window().ComposeBox()->setPlainText(text); }

    // The handheld form: one page for the compose box or the chat list.
    testing::ScopedWindowLayout compact{platform::WindowLayout::kCompact};
    // Must stay declared before chats, which is built from it: members are made in the order of
    // declaration and destroyed in reverse, so the host also outlives the manager.
    testing::RecordingChatHost host;
    ChatManager chats{host};
    ContactRecord alice =
        MakeContact({.service = kJabber, .id = "alice@x", .name = "Alice", .status = 1});
    ContactRecord bob =
        MakeContact({.service = kJabber, .id = "bob@x", .name = "Bob", .status = 1});
    ContactRecord carol =
        MakeContact({.service = kMsn, .id = "carol@x", .name = "Carol", .status = 1});
    // Has no name on purpose, for the check that the chat list then shows the id.
    ContactRecord dave = MakeContact({.service = kAol, .id = "dave", .name = "", .status = 5});
};

TEST_F(ChatTest, MessageFromAnUnknownSenderAsksToAddItThenOpensItsChat) {
    host.answer_yes = true;
    // Names and ids come decoded by their protocol: a '%' left in them is the sender's own.
    const ContactRecord stranger = MakeContact({.service = kYahoo, .id = "eve%20y", .name = "Eve"});
    Deliver(stranger, "who am I");
    // The question waits until the delivery of the message has returned.
    EXPECT_TRUE(host.questions.empty());
    // Runs the reaction that the delivery posted: here the question is asked, answered with yes by
    // the host, and the chat opened.
    testing::RunPostedReactions();

    ASSERT_EQ(host.questions.size(), 1u);
    // The question must carry the id letter for letter. Decoding it once more would turn "eve%20y"
    // into "eve y", another id.
    EXPECT_EQ(host.questions[0], LibraryString(res::kStrUnknownSenderBefore) +
                                     QStringLiteral("eve%20y") +
                                     LibraryString(res::kStrUnknownSenderAfter));
    // The yes leads to one offer to add the contact, with the service and the id of the sender.
    ASSERT_EQ(host.offered.size(), 1u);
    EXPECT_EQ(host.offered[0].protocol, kYahoo);
    EXPECT_EQ(host.offered[0].id.ToStd(), "eve%20y");

    ASSERT_TRUE(Window().Exists());
    EXPECT_EQ(Window().CurrentMode(), ChatWindow::Mode::kCompose);
    EXPECT_EQ(Current(), "eve%20y");
    EXPECT_TRUE(Shown().contains(QStringLiteral("who am I")));
    EXPECT_EQ(host.notifications, 1);
    // An offline sender is chatted with as online.
    EXPECT_EQ(chats.FindChatContact("eve%20y")->status, kStatusOnline);

    Receive(alice, "known");  // in the list: no question
    testing::RunPostedReactions();
    EXPECT_EQ(host.questions.size(), 1u);
}

TEST_F(ChatTest, MessageForAnotherChatLeavesANoticeInTheChatOnScreen) {
    chats.OpenChat(alice);
    // Bob's line goes into his own conversation, and his chat joins the open ones without becoming
    // the current one. Alice's chat gets the notice instead.
    Receive(bob, "psst");

    EXPECT_EQ(Current(), "alice@x");
    EXPECT_EQ(Window().OpenChats(), (std::vector<std::string>{"alice@x", "bob@x"}));
    EXPECT_EQ(Entries(), (QStringList{"Alice", "Bob"}));
    ASSERT_EQ(chats.FindConversation("bob@x")->lines.size(), 1u);
    EXPECT_EQ(chats.FindConversation("bob@x")->lines[0].text, QStringLiteral("psst"));
    // A notice is drawn in two pieces of the same colour: the "*** Quillo" in the sender's place,
    // then the text, which starts with the colon.
    EXPECT_TRUE(Document().endsWith(
        QStringLiteral("<font color=#FF64FF><b><i>*** Quillo</i></b></font>"
                       "<font color=#FF64FF><b><i>: new message from Bob ***<br></i></b></font>")));

    // The notice stays in Alice's conversation.
    Window().SwitchTo("bob@x");
    // Coming back draws the chat from its conversation, so the notice is found here only if it was
    // kept there as a line and not just put on the display.
    Window().SwitchTo("alice@x");
    EXPECT_TRUE(Shown().contains(QStringLiteral("*** Quillo: new message from Bob ***")));
}

TEST_F(ChatTest, WhatTheUserSentFromAnotherDeviceIsAnOwnLineWithoutANotification) {
    chats.OpenChat(alice);
    chats.ShowOwnMessage(MakeMessage(alice, "from my phone"));
    EXPECT_TRUE(
        Document().endsWith(QStringLiteral("<font color=#0000FF><b><i>You (14:03): </i></b></font>"
                                           "<font color=#000000>from my phone<br></font>")));
    // To a contact without an open chat: the conversation is kept, nothing pops up.
    chats.ShowOwnMessage(MakeMessage(bob, "also"));
    // Alice stays current although Bob's conversation has just been made, and neither message
    // raises a notification or a question.
    EXPECT_EQ(Current(), "alice@x");
    ASSERT_NE(chats.FindConversation("bob@x"), nullptr);
    EXPECT_EQ(chats.FindConversation("bob@x")->lines.at(0).kind, LineKind::kOwn);
    EXPECT_EQ(host.notifications, 0);
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(ChatTest, OwnLinesStartWithYouAndTheTimeInTwoDigitsInBlueBoldItalics) {
    chats.OpenChat(alice);
    Type(QStringLiteral("hello"));
    // Sends by the menu's command; other tests call Send() directly or press Return.
    Window().RunCommand(res::kCmdChatSend);

    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].contact.id.ToStd(), "alice@x");
    EXPECT_EQ(host.sent[0].text.ToStd(), "hello");
    EXPECT_TRUE(
        Document().endsWith(QStringLiteral("<font color=#0000FF><b><i>You (14:03): </i></b></font>"
                                           "<font color=#000000>hello<br></font>")));
    // The box is emptied once the message went out. A refused message leaves its text there, as
    // the test of the refusals checks.
    EXPECT_TRUE(Window().ComposeBox()->toPlainText().isEmpty());

    // Both numbers have one digit, so 9 and 5 have to come out as "09:05". Receive() stamps the
    // message with this changed time.
    host.now.hour = 9;
    host.now.minute = 5;
    Receive(alice, "back");
    EXPECT_TRUE(Document().contains(QStringLiteral(
        "<font color=#FF0000><b><i>Alice (09:05): </i></b></font><font color=#000000>back<br>")));
}

TEST_F(ChatTest, AMessageThatWaitedOnTheServerShowsWhenItWasSent) {
    host.now.hour = 20;
    host.now.minute = 1;
    MessageRecord delayed = MakeMessage(alice, "sent while you were away");
    // Far from the host's 20:01, so the two sources of the time can't be confused: this line must
    // show 07:04, and the next one, stamped by Receive(), 20:01.
    delayed.time = {.year = 2026, .month = 12, .day = 24, .hour = 7, .minute = 4};
    chats.ReceiveMessage(delayed);
    chats.OpenChat(alice);
    EXPECT_TRUE(Document().contains(QStringLiteral("<b><i>Alice (07:04): </i></b>")));
    Receive(alice, "and now");
    EXPECT_TRUE(Document().contains(QStringLiteral("<b><i>Alice (20:01): </i></b>")));
}

TEST_F(ChatTest, AReceivedLineShowsTheTimeItCameWithNotTheTimeOfShowing) {
    chats.OpenChat(alice);
    MessageRecord message = MakeMessage(alice, "sent long ago");
    message.time.year = 2026;
    message.time.hour = 7;
    message.time.minute = 30;
    chats.ReceiveMessage(message);  // host.now says 14:03
    testing::RunPostedReactions();
    // The expected text stops after the minutes, so anything that follows them in the brackets is
    // left unchecked.
    EXPECT_TRUE(Document().contains(QStringLiteral("Alice (07:30"))) << Document().toStdString();
}

// One case of the table below: who is written to, the user's own MSN status, and what must come of
// it. A message of 0 means that the host is asked to show nothing; the icon is then not looked at.
struct Refusal {
    ContactSpec contact;
    // Applied in every case, whatever the contact's service. The last case needs that: being
    // invisible on MSN must not stop a message to a Jabber contact.
    int32_t own_msn_status;
    bool sent;
    uint32_t message;  // 0: none
    platform::MessageIcon icon;
};

TEST_F(ChatTest, SendingIsRefusedToOfflineMsnAndAolContactsAndWhileInvisibleOnMsn) {
    using platform::MessageIcon;
    // Status 0 is the offline contact: refused on MSN and AOL, sent on Jabber. The last two cases
    // have an online contact and an invisible user: refused on MSN, sent on Jabber.
    const Refusal cases[] = {
        {{.service = kMsn, .id = "m@x", .status = 0},
         1,
         false,
         res::kStrContactOffline,
         MessageIcon::kInformation},
        {{.service = kAol, .id = "aol", .status = 0},
         1,
         false,
         res::kStrContactOffline,
         MessageIcon::kInformation},
        {{.service = kJabber, .id = "j@x", .status = 0}, 1, true, 0, MessageIcon::kNone},
        {{.service = kMsn, .id = "m2@x", .status = 1},
         kStatusInvisible,
         false,
         res::kStrInvisibleCannotSend,
         MessageIcon::kStop},
        {{.service = kJabber, .id = "j2@x", .status = 1},
         kStatusInvisible,
         true,
         0,
         MessageIcon::kNone},
    };
    for (const Refusal& c : cases) {
        // The host is shared by all cases, so its records are emptied each time; otherwise the
        // counts below would include the cases before.
        host.sent.clear();
        host.shown.clear();
        host.own_status[kMsn] = c.own_msn_status;
        const ContactRecord contact = MakeContact(c.contact);
        chats.OpenChat(contact);
        // Replaces the text that a refused case before this one left in the box, so each case
        // sends the same words.
        Type(QStringLiteral("are you there"));
        Window().Send();
        EXPECT_EQ(host.sent.size(), c.sent ? 1u : 0u) << c.contact.id;
        if (c.message != 0) {
            ASSERT_EQ(host.shown.size(), 1u) << c.contact.id;
            EXPECT_EQ(host.shown[0].id, c.message);
            EXPECT_EQ(host.shown[0].icon, c.icon);
            // A refusal keeps what was typed, so the user can send it later without writing it
            // again.
            EXPECT_EQ(Window().ComposeBox()->toPlainText(), QStringLiteral("are you there"));
        } else {
            EXPECT_TRUE(host.shown.empty()) << c.contact.id;
        }
    }
}

TEST_F(ChatTest, ClosingTheMiddleOfThreeChatsMovesTheLastIntoItsPlace) {
    chats.OpenChat(alice);
    chats.OpenChat(bob);
    chats.OpenChat(carol);
    // Opening Carol last made her chat the current one, so Bob's has to be chosen before the
    // command closes it.
    Window().ShowEntry(RowOf("Bob"));
    ASSERT_EQ(Current(), "bob@x");
    Window().RunCommand(res::kCmdChatClose);

    // Of the places 0, 1 and 2 the middle one is given up: Carol moves from 2 to 1 and becomes
    // current, since she now stands where the closed chat stood.
    EXPECT_EQ(Window().OpenChats(), (std::vector<std::string>{"alice@x", "carol@x"}));
    EXPECT_EQ(Current(), "carol@x");
    EXPECT_EQ(chats.FindChatContact("bob@x"), nullptr);
    EXPECT_EQ(chats.FindConversation("bob@x"), nullptr);
    EXPECT_EQ(Entries(), (QStringList{"Alice", "Carol"}));
    // Both entries still lead to their chats.
    Window().ShowEntry(RowOf("Alice"));
    // The list entries must lead to the right chats after the move. An entry that still pointed to
    // place 2 would miss Carol.
    EXPECT_EQ(Current(), "alice@x");
    Window().ShowEntry(RowOf("Carol"));
    EXPECT_EQ(Current(), "carol@x");

    // The first close takes Carol's chat, which is current, the second Alice's.
    Window().RunCommand(res::kCmdChatClose);
    Window().RunCommand(res::kCmdChatClose);
    EXPECT_FALSE(Window().Exists());  // the last chat took the window with it
    EXPECT_TRUE(Window().OpenChats().empty());
}

TEST_F(ChatTest, ServiceDisconnectClosesExactlyItsChats) {
    chats.OpenChat(alice);
    chats.OpenChat(carol);
    // Opened in this order, the Jabber chats stand on both sides of the MSN one, at 0 and 2. If
    // the last chat takes the place of a closed one, Bob lands at 0 once Alice is gone, and a loop
    // that simply went on to 1 would pass him over.
    chats.OpenChat(bob);
    chats.ServiceDisconnected(kJabber);
    EXPECT_EQ(Window().OpenChats(), (std::vector<std::string>{"carol@x"}));
    EXPECT_EQ(Entries(), QStringList{"Carol"});
    EXPECT_EQ(chats.FindConversation("alice@x"), nullptr);
    EXPECT_EQ(chats.FindConversation("bob@x"), nullptr);
    EXPECT_TRUE(Window().Exists());
    chats.ServiceDisconnected(kMsn);
    EXPECT_FALSE(Window().Exists());

    // Without a window the chats go just the same.
    chats.OpenChat(alice);
    chats.OpenChat(carol);
    // Closing the window keeps the chats, so the disconnect that follows has to find and remove
    // Carol's without a window to help.
    Window().Close();
    chats.ServiceDisconnected(kMsn);
    EXPECT_EQ(Window().OpenChats(), (std::vector<std::string>{"alice@x"}));
    EXPECT_EQ(chats.FindChatContact("carol@x"), nullptr);
}

TEST_F(ChatTest, AMessageThatWasNotSentComesBackIntoItsChatWithTheReason) {
    chats.OpenChat(alice);
    // Alice's was the one open chat, so the window is gone as well. The failed message below has
    // to bring back both.
    chats.ServiceDisconnected(kJabber);  // the sign-on failed: its chats are gone
    MessageRecord lost = MakeMessage(alice, "see you at eight");
    lost.reason = kNotSentSignOnEnded;
    chats.MessageNotSent(lost);
    ASSERT_TRUE(Window().Exists());
    EXPECT_EQ(Current(), "alice@x");
    // The line is made of the notice's opening, the reason's text, a space and the lost message,
    // so the user can still read and copy what was not sent.
    const QString line = QStringLiteral("*** Quillo: ") +
                         LibraryString(res::kStrNotSentSignOnEnded) +
                         QStringLiteral(" see you at eight");
    EXPECT_TRUE(Shown().contains(line)) << Shown().toStdString();

    // For a chat that is not on screen the line waits in its conversation.
    MessageRecord overflow = MakeMessage(bob, "one too many");
    overflow.reason = kNotSentQueueFull;
    chats.MessageNotSent(overflow);
    EXPECT_EQ(Current(), "alice@x");
    ASSERT_NE(chats.FindConversation("bob@x"), nullptr);
    // The stored text starts with the colon: the "*** Quillo" before it is the sender's part and
    // not in the line's text. The chat on screen shows both joined.
    EXPECT_EQ(chats.FindConversation("bob@x")->lines.back().text,
              QStringLiteral(": ") + LibraryString(res::kStrNotSentQueueFull) +
                  QStringLiteral(" one too many"));
    EXPECT_EQ(Window().OpenChats(), (std::vector<std::string>{"alice@x", "bob@x"}));
}

TEST_F(ChatTest, ClosedWindowKeepsItsChatsAndListsThemAgain) {
    // With no chat open there is nothing to list: the user gets a message and no window is made.
    chats.ShowChats();
    ASSERT_EQ(host.shown.size(), 1u);
    EXPECT_EQ(host.shown[0].id, res::kStrNoChatOpen);
    EXPECT_FALSE(Window().Exists());

    chats.OpenChat(dave);
    chats.OpenChat(alice);
    // Closes the window and keeps the chats, whereas kCmdChatClose ends the current chat together
    // with its conversation.
    Window().RunCommand(res::kCmdChatCloseWindow);
    EXPECT_FALSE(Window().Exists());
    EXPECT_NE(chats.FindConversation("dave"), nullptr);

    chats.ShowChats();
    ASSERT_TRUE(Window().Exists());
    EXPECT_EQ(Window().CurrentMode(), ChatWindow::Mode::kList);
    EXPECT_EQ(Entries(), (QStringList{"dave", "Alice"}));  // the id stands in for no name
    // The window starts with the first open chat, not with the one that was current when it was
    // closed, which was Alice's.
    EXPECT_EQ(Current(), "dave");
    EXPECT_TRUE(Window().ChatList()->isVisible());
    EXPECT_FALSE(Window().ComposeBox()->isVisible());

    // Escape in the list closes the window when it is let go.
    QTest::keyRelease(Window().ChatList(), Qt::Key_Escape);
    DrainEvents();
    EXPECT_FALSE(Window().Exists());
}

TEST_F(ChatTest, UpAndDownInTheChatListScrollTheConversationInsteadOfMovingTheSelection) {
    chats.OpenChat(alice);
    chats.OpenChat(bob);
    // Small enough that the 80 lines don't fit. More than a page must lie above the view, or Up
    // would stop at the top and not at bottom minus one page.
    Window().Dialog()->resize(320, 480);
    for (int i = 0; i < 80; ++i) Receive(bob, "a line to scroll through");
    chats.ShowChats();
    Window().ShowEntry(RowOf("Bob"));
    DrainEvents();
    QListWidget& list = *Window().ChatList();
    QScrollBar& bar = *Window().Area()->Display()->verticalScrollBar();
    // Without this the test could run with nothing to scroll, and the values compared below would
    // say nothing.
    ASSERT_GT(bar.maximum(), 0);
    const int bottom = bar.value();

    QTest::keyClick(&list, Qt::Key_Up);
    // A list widget by itself would move from Bob's row 1 to Alice's row 0 on Up. Here the key
    // goes to the conversation and moves it by a whole page; Down then brings it back to where it
    // was.
    EXPECT_EQ(list.currentRow(), RowOf("Bob"));
    EXPECT_EQ(Current(), "bob@x");
    EXPECT_EQ(bar.value(), bottom - bar.pageStep());
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(bar.value(), bottom);

    // Return goes to the compose box.
    QTest::keyClick(&list, Qt::Key_Return);
    DrainEvents();
    EXPECT_EQ(Window().CurrentMode(), ChatWindow::Mode::kCompose);
    EXPECT_TRUE(Window().ComposeBox()->isVisible());
}

TEST_F(ChatTest, ReturnSendsWhenSendByEnterIsOn) {
    chats.OpenChat(alice);
    QPlainTextEdit& compose = *Window().ComposeBox();
    host.send_by_enter = false;
    QTest::keyClicks(&compose, QStringLiteral("one"));
    QTest::keyClick(&compose, Qt::Key_Return);
    DrainEvents();
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(compose.toPlainText(), QStringLiteral("one\n"));

    // Switched while the window is open: the choice must be looked up when the key is pressed, not
    // kept from the time the window was made.
    host.send_by_enter = true;
    QTest::keyClicks(&compose, QStringLiteral("two"));
    QTest::keyClick(&compose, Qt::Key_Return);
    DrainEvents();
    ASSERT_EQ(host.sent.size(), 1u);
    // The line break from the first Return is part of the message, while the Return that sends
    // adds none.
    EXPECT_EQ(host.sent[0].text.ToStd(), "one\ntwo");
}

TEST_F(ChatTest, ConversationShowsTextAndEmoticonPictures) {
    Receive(carol, "hi (l) & <3");
    // Three things happen to the text: "(l)" becomes a picture, "&" turns into "&amp;" and "<"
    // into "&#60;". The last two keep typed characters from being read as HTML.
    EXPECT_TRUE(Document().contains(QStringLiteral("hi <img src = HeartSmile> &amp; &#60;3<br>")));
    // Checked in two pieces, because the picture stands between them in the display.
    EXPECT_TRUE(Shown().contains(QStringLiteral("hi ")));
    EXPECT_TRUE(Shown().contains(QStringLiteral(" & <3")));
    const QTextDocument& document = *Window().Area()->Display()->document();
    bool heart = false;
    // Qt keeps a picture as a piece of text whose format is an image format, with the source as
    // its name. The walk goes through every fragment of every paragraph to find the one named
    // HeartSmile.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            heart |= format.isImageFormat() && format.toImageFormat().name() == "HeartSmile";
        }
    }
    EXPECT_TRUE(heart);
}

TEST_F(ChatTest, NewLinesAreAddedWithoutDrawingTheConversationAgain) {
    chats.OpenChat(alice);
    Receive(alice, "first");
    QTextDocument& document = *Window().Area()->Display()->document();
    // A mark on the first paragraph survives only if that paragraph is never made again.
    QTextBlockFormat marked;
    marked.setProperty(QTextFormat::UserProperty, 42);
    // Merging adds the mark and leaves the paragraph's other settings alone. The value 42 has no
    // meaning beyond being found again.
    QTextCursor(document.begin()).mergeBlockFormat(marked);

    Receive(alice, "second");
    Receive(bob, "elsewhere");  // a notice in Alice's chat
    EXPECT_EQ(document.begin().blockFormat().property(QTextFormat::UserProperty).toInt(), 42);
    EXPECT_EQ(document.blockCount(), 4);  // three lines and the paragraph for the next

    // Coming back to a chat draws it whole.
    Window().SwitchTo("bob@x");
    Window().SwitchTo("alice@x");
    // Fetched from the display again, so the check doesn't depend on the chat being drawn into the
    // same document object as before.
    const QTextDocument& redrawn = *Window().Area()->Display()->document();
    // The mark was set on the display and not in the conversation, so a chat drawn anew can't have
    // it.
    EXPECT_FALSE(redrawn.begin().blockFormat().hasProperty(QTextFormat::UserProperty));
    EXPECT_TRUE(Shown().contains(QStringLiteral("second")));
}

TEST_F(ChatTest, LinesArrivingInOneTurnAreShownTogetherInTheirOrder) {
    chats.OpenChat(alice);
    Receive(alice, "before");
    // Every fifth message is Bob's: its notice goes into Alice's chat between her lines.
    const auto from_bob = [](int n) { return n % 5 == 4; };
    // Uses Deliver() and not Receive(), which would run the posted events after each message and
    // so end the turn 40 times. Bob sends numbers 4, 9, 14 and so on up to 39: 8 messages, against
    // 32 from Alice.
    for (int n = 0; n < 40; ++n)
        Deliver(from_bob(n) ? bob : alice, ("flood " + std::to_string(n)).c_str());
    // Nothing new is shown until the turn ends, then all of it at once.
    EXPECT_FALSE(Shown().contains(QStringLiteral("flood")));
    QCoreApplication::sendPostedEvents();

    const QTextDocument& document = *Window().Area()->Display()->document();
    // 1 line from before, 40 from the loop and the empty paragraph at the end make 42.
    ASSERT_EQ(document.blockCount(), 42);  // a paragraph per line and one for the next
    EXPECT_TRUE(document.begin().text().endsWith(QStringLiteral("): before")));
    for (int n = 0; n < 40; ++n) {
        // Paragraph 0 holds "before", so message n is in paragraph n + 1. Its number at the end of
        // the line proves the order.
        const QString line = document.findBlockByNumber(n + 1).text();
        if (from_bob(n)) {
            EXPECT_EQ(line, QStringLiteral("*** Quillo: new message from Bob ***"));
        } else {
            EXPECT_TRUE(line.startsWith(QStringLiteral("Alice (")) &&
                        line.endsWith(QStringLiteral("): flood %1").arg(n)))
                << line.toStdString();
        }
    }
}

TEST_F(ChatTest, StatusIconFollowsTheCurrentContact) {
    chats.OpenChat(carol);
    // Compares the pictures themselves: both pixmaps are turned into images, which can be tested
    // for equal content.
    const auto icon_is = [this](int number) {
        return Window().StatusIcon()->pixmap().toImage() ==
               platform::ProgramPixmap(number).toImage();
    };
    EXPECT_TRUE(icon_is(242));  // MSN online
    // A copy with another status, as a status report would bring it. The manager has to take it
    // over for the open chat; carol herself stays online.
    ContactRecord away = carol;
    away.status = kStatusAway;
    chats.ContactStatusChanged(away);
    EXPECT_TRUE(icon_is(246));
    EXPECT_EQ(Window().StatusIcon()->geometry(), QRect(0, 0, 16, 16));
}

TEST_F(ChatTest, PickerInsertsIntoTheComposeBox) {
    chats.OpenChat(carol);
    Type(QStringLiteral("ab"));
    QTextCursor cursor = Window().ComposeBox()->textCursor();
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);  // "b" is selected
    // textCursor() gives a copy, so the selection counts only after it is set back.
    Window().ComposeBox()->setTextCursor(cursor);
    Window().RunCommand(res::kCmdChatSmileys);
    ASSERT_NE(Window().Picker(), nullptr);
    ASSERT_NE(Window().Picker()->Window(), nullptr);
    // Return takes the entry the picker opened with. Its code replaces the selected "b" and leaves
    // the "a", so "ab" becomes "a:)".
    QTest::keyClick(Window().Picker()->Window(), Qt::Key_Return);
    EXPECT_EQ(Window().ComposeBox()->toPlainText(), QStringLiteral("a:)"));  // MSN's code
}

}  // namespace
}  // namespace quillo::ui
