// The outbox in the chat: a queued line carries a clock face and says that it waits until it is
// sent, then shows its delivery like any other; a failure names its true reason; the
// conversation's menu cancels a queued line and sends a failed one again, once; after a
// restart the waiting messages of the history come back with their mark.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QToolTip>
#include <filesystem>

#include "core/conversation/awaiting_receipts.h"
#include "core/model/protocol_id.h"
#include "core/session/event_codes.h"
#include "lang/resource_ids.h"
#include "tests/storage/temp_folder.h"
#include "ui/chat/chat_line_menu.h"
#include "ui/chat/chat_manager.h"
#include "ui/chat/chat_window.h"
#include "ui/chat/conversation_renderer.h"
#include "ui_chat_support.h"

namespace quillo::ui {
namespace {

using testing::DrainEvents;
using testing::LibraryString;
using testing::MakeContact;

class ChatOutboxTest : public ::testing::Test {
  protected:
    ChatOutboxTest() { host.List(alice); }

    std::vector<ConversationLine>& Lines() { return chats.ConversationOf("alice@x").lines; }
    // What the display shows at the end of this event loop turn, when changed lines are drawn.
    QString Shown() {
        QCoreApplication::sendPostedEvents();
        return chats.Window().Area()->Display()->toPlainText();
    }
    // The paragraph the display draws the line in.
    QString ShownLine(size_t index) {
        QCoreApplication::sendPostedEvents();
        return chats.Window()
            .Area()
            ->Display()
            ->document()
            ->findBlockByNumber(static_cast<int>(index))
            .text();
    }
    // The middle of the line's paragraph, in the display's viewport.
    QPoint PointOf(size_t index) {
        QCoreApplication::sendPostedEvents();
        HtmlDisplay& display = *chats.Window().Area()->Display();
        const QTextBlock block = display.document()->findBlockByNumber(static_cast<int>(index));
        const QRectF area = display.document()->documentLayout()->blockBoundingRect(block);
        return QPoint(20,
                      static_cast<int>(area.center().y()) - display.verticalScrollBar()->value());
    }
    // The menu's items after the display's own.
    QStringList LineItems(size_t index) {
        std::unique_ptr<QMenu> menu = chats.Window().ContextMenuAt(PointOf(index));
        QStringList texts;
        if (!menu) return texts;
        for (QAction* action : menu->actions())
            if (action->data().isValid()) texts << action->text();
        return texts;
    }
    void Choose(size_t index, uint32_t command) {
        std::unique_ptr<QMenu> menu = chats.Window().ContextMenuAt(PointOf(index));
        ASSERT_TRUE(menu);
        for (QAction* action : menu->actions()) {
            if (action->data().toUInt() == command) {
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no command " << command;
    }
    // The user types text; the outbox takes it under that key while it is being sent.
    void SendQueued(const char* text, int64_t outbox_id) {
        host.while_sending = [this, outbox_id](const MessageRecord& message) {
            MessageRecord queued(message);
            queued.code = ImEvent::MessageQueued;
            queued.outbox_id = outbox_id;
            chats.MessageQueued(queued);
        };
        ASSERT_TRUE(chats.SendMessage(alice, QString::fromUtf8(text)));
        host.while_sending = nullptr;
        chats.Window().Render();
    }
    MessageRecord About(ImEvent code, uint32_t local_id, int64_t outbox_id) {
        MessageRecord m(alice);
        m.code = code;
        m.local_id = local_id;
        m.outbox_id = outbox_id;
        m.SetText("hello");
        return m;
    }
    QString QueuedEnd() const {
        return QString(QChar(kQueuedMark)) + QChar(u' ') + LibraryString(res::kStrQueuedMark);
    }

    testing::ScopedWindowLayout compact{platform::WindowLayout::kCompact};
    testing::RecordingChatHost host;
    ChatManager chats{host};
    ContactRecord alice =
        MakeContact({.service = kJabber, .id = "alice@x", .name = "Alice", .status = 1});
};

TEST_F(ChatOutboxTest, AQueuedLineWaitsWithAClockUntilSentThenShowsItsDelivery) {
    chats.OpenChat(alice);
    host.next_number = 500;  // the session manager numbers the messages
    SendQueued("hello", 7);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].local_id, 500u);
    EXPECT_EQ(Lines()[0].delivery, Delivery::kQueued);
    EXPECT_EQ(Lines()[0].outbox_id, 7);
    EXPECT_TRUE(ShownLine(0).endsWith(QStringLiteral("hello") + QChar(0x00A0) + QueuedEnd()))
        << ShownLine(0).toStdString();
    // The mark is grey, apart from the notices' pink and the text's black.
    EXPECT_TRUE(chats.Window().Area()->Display()->toHtml().contains(QStringLiteral("#808080")));
    // Its tooltip says so too.
    QWidget& viewport = *chats.Window().Area()->Display()->viewport();
    QHelpEvent hover(QEvent::ToolTip, PointOf(0), viewport.mapToGlobal(PointOf(0)));
    QCoreApplication::sendEvent(&viewport, &hover);
    EXPECT_EQ(QToolTip::text(), LibraryString(res::kStrQueuedMark));

    const uint32_t number = Lines()[0].local_id;
    chats.QueuedMessageSent(About(ImEvent::QueuedMessageSent, 900, 7));
    // Drawn at the end of the turn, once for all the changes of the turn.
    EXPECT_TRUE(chats.Window().Area()->Display()->toPlainText().contains(QChar(kQueuedMark)));
    EXPECT_FALSE(Shown().contains(QChar(kQueuedMark)));
    EXPECT_TRUE(ShownLine(0).endsWith(QStringLiteral("hello"))) << ShownLine(0).toStdString();
    // It went out under the outbox's number; the receipt names that one.
    chats.DeliveryReported(About(ImEvent::MessageDelivered, number, 0));
    EXPECT_EQ(Lines()[0].delivery, Delivery::kSent);
    chats.DeliveryReported(About(ImEvent::MessageDelivered, 900, 0));
    EXPECT_EQ(Lines()[0].delivery, Delivery::kDelivered);
    EXPECT_TRUE(ShownLine(0).endsWith(QStringLiteral("hello \u2713")));
    EXPECT_TRUE(LineItems(0).isEmpty());
}

TEST_F(ChatOutboxTest, AFailedMessageShowsItsTrueReason) {
    struct Case {
        int32_t reason;
        bool by_outbox_key;  // expired: the outbox names it; the others the window's number
        uint32_t text;
    };
    const Case cases[] = {
        {kNotSentExpired, true, res::kStrNotSentExpired},
        {kNotSentOutboxFull, false, res::kStrNotSentOutboxFull},
        {kNotSentQueueFull, false, res::kStrNotSentQueueFull},
        {kNotSentSignOnEnded, false, res::kStrNotSentSignOnEnded},
    };
    chats.OpenChat(alice);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        SendQueued("hello", 30 + c.reason);
        const size_t line = Lines().size() - 1;
        MessageRecord failed =
            About(ImEvent::MessageNotSent, c.by_outbox_key ? 0 : Lines()[line].local_id,
                  c.by_outbox_key ? 30 + c.reason : 0);
        failed.reason = c.reason;
        chats.MessageNotSent(failed);
        EXPECT_EQ(Lines()[line].delivery, Delivery::kNotDelivered);
        EXPECT_TRUE(ShownLine(line).endsWith(QStringLiteral("\u2717 ") + LibraryString(c.text)))
            << ShownLine(line).toStdString();
        // The notice after it says the same.
        EXPECT_TRUE(Lines().back().text.contains(LibraryString(c.text)));
    }
}

TEST_F(ChatOutboxTest, CancellingAQueuedLineTakesItOutOfTheOutboxAndTheChat) {
    chats.OpenChat(alice);
    SendQueued("first\nof two lines", 4);  // still one paragraph: the line below is found
    SendQueued("second", 5);
    ASSERT_EQ(LineItems(1), QStringList{LibraryString(res::kStrCancelQueued)});

    // The outbox had sent it meanwhile: the line stays.
    host.outbox_answer = false;
    Choose(1, res::kCmdCancelQueued);
    EXPECT_EQ(host.cancelled, (std::vector<int64_t>{5}));
    EXPECT_EQ(Lines().size(), 2u);

    host.outbox_answer = true;
    Choose(0, res::kCmdCancelQueued);
    EXPECT_EQ(host.cancelled, (std::vector<int64_t>{5, 4}));
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(Lines()[0].text, "second");
    EXPECT_FALSE(Shown().contains(QStringLiteral("first")));
    // A sent event for the cancelled key finds nothing.
    chats.QueuedMessageSent(About(ImEvent::QueuedMessageSent, 12, 4));
    EXPECT_EQ(Lines()[0].delivery, Delivery::kQueued);
}

TEST_F(ChatOutboxTest, AFailedOutboxLineSentAgainWaitsAgainOnItsOwnLine) {
    chats.OpenChat(alice);
    SendQueued("hello", 8);
    MessageRecord failed = About(ImEvent::MessageNotSent, 0, 8);
    failed.reason = kNotSentExpired;
    chats.MessageNotSent(failed);
    ASSERT_EQ(LineItems(0), QStringList{LibraryString(res::kStrSendAgain)});

    // The service can send: the outbox sends it while it is being sent again.
    host.outbox_answer = true;
    Choose(0, res::kCmdSendAgain);
    EXPECT_EQ(host.sent_again, (std::vector<int64_t>{8}));
    EXPECT_EQ(host.sent.size(), 1u);  // no second message
    EXPECT_EQ(Lines()[0].delivery, Delivery::kQueued);
    EXPECT_TRUE(ShownLine(0).endsWith(QueuedEnd()));
    EXPECT_EQ(LineItems(0), QStringList{LibraryString(res::kStrCancelQueued)});
    chats.QueuedMessageSent(About(ImEvent::QueuedMessageSent, 77, 8));
    EXPECT_EQ(Lines()[0].delivery, Delivery::kSent);
    EXPECT_TRUE(LineItems(0).isEmpty());
}

TEST_F(ChatOutboxTest, AnyOtherFailedLineIsSentAgainOnceAsANewMessage) {
    chats.OpenChat(alice);
    ASSERT_TRUE(chats.SendMessage(alice, QStringLiteral("hello")));
    chats.Window().Render();
    chats.DeliveryReported(About(ImEvent::MessageNotDelivered, Lines()[0].local_id, 0));
    ASSERT_EQ(LineItems(0), QStringList{LibraryString(res::kStrSendAgain)});

    Choose(0, res::kCmdSendAgain);
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[1].text.ToStd(), "hello");
    EXPECT_NE(host.sent[1].local_id, host.sent[0].local_id);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[1].delivery, Delivery::kSent);
    EXPECT_TRUE(host.sent_again.empty());
    // The failed line stays as it was, without the offer.
    EXPECT_EQ(Lines()[0].delivery, Delivery::kNotDelivered);
    EXPECT_TRUE(LineItems(0).isEmpty());
}

TEST_F(ChatOutboxTest, ALineTheServerNeverConfirmedSaysSoAndCanBeSentAgain) {
    chats.OpenChat(alice);
    ASSERT_TRUE(chats.SendMessage(alice, QStringLiteral("hello")));
    chats.Window().Render();
    chats.DeliveryReported(About(ImEvent::MessageUnconfirmed, Lines()[0].local_id, 0));
    EXPECT_EQ(Lines()[0].delivery, Delivery::kNotDelivered);
    EXPECT_TRUE(ShownLine(0).contains(LibraryString(res::kStrMessageUnconfirmed)));
    EXPECT_EQ(LineItems(0), QStringList{LibraryString(res::kStrSendAgain)});
}

TEST_F(ChatOutboxTest, OnlyAPointOnALineOffersItsCommands) {
    chats.OpenChat(alice);
    SendQueued("hello", 3);
    HtmlDisplay& display = *chats.Window().Area()->Display();
    const QPoint below(20, display.viewport()->height() - 2);
    EXPECT_EQ(chats.Window().LineAt(below), nullptr);
    std::unique_ptr<QMenu> menu = chats.Window().ContextMenuAt(below);
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->actions().isEmpty());  // the display's own items stay
    for (QAction* action : menu->actions()) EXPECT_FALSE(action->data().isValid());
    // A change not drawn yet: the display does not show what the conversation holds.
    const QPoint on_line = PointOf(0);
    ASSERT_NE(chats.Window().LineAt(on_line), nullptr);
    Lines()[0].delivery = Delivery::kNotDelivered;
    chats.ConversationOf("alice@x").serial += 1000;
    EXPECT_EQ(chats.Window().LineAt(on_line), nullptr);
}

TEST_F(ChatOutboxTest, AfterARestartTheWaitingMessagesComeBackWithTheirMark) {
    testing::TempFolder folder;
    history::History history;
    ASSERT_TRUE(history.Open(folder.Path("history.sqlite")));
    MessageRecord waiting(alice);
    ASSERT_TRUE(waiting.SetText("typed offline"));
    ASSERT_TRUE(history.Outbox().Queue(waiting, "me@x"));
    const int64_t queued_id = history.Outbox().LastQueuedId();
    ASSERT_TRUE(waiting.SetText("too old"));
    ASSERT_TRUE(history.Outbox().Queue(waiting, "me@x"));
    const int64_t failed_id = history.Outbox().LastQueuedId();
    history.Outbox().MarkFailed(failed_id);
    host.history = &history;

    chats.OpenChat(alice);
    DrainEvents();
    ASSERT_EQ(Lines().size(), 3u);  // two kept lines and the separator
    EXPECT_EQ(Lines()[0].outbox_id, queued_id);
    EXPECT_EQ(Lines()[0].delivery, Delivery::kQueued);
    EXPECT_TRUE(
        ShownLine(0).endsWith(QStringLiteral("typed offline") + QChar(0x00A0) + QueuedEnd()));
    EXPECT_EQ(LineItems(0), QStringList{LibraryString(res::kStrCancelQueued)});
    EXPECT_EQ(Lines()[1].outbox_id, failed_id);
    EXPECT_TRUE(ShownLine(1).endsWith(QStringLiteral("\u2717 ") + LibraryString(res::kStrNotSent)));
    EXPECT_EQ(LineItems(1), QStringList{LibraryString(res::kStrSendAgain)});
    // Once signed in, the outbox sends it and the kept line follows.
    chats.QueuedMessageSent(About(ImEvent::QueuedMessageSent, 5, queued_id));
    EXPECT_EQ(Lines()[0].delivery, Delivery::kSent);
    EXPECT_FALSE(Shown().contains(QChar(kQueuedMark)));
}

TEST_F(ChatOutboxTest, AfterARestartAFailedMessageGivesTheReasonItFailedWith) {
    testing::TempFolder folder;
    history::History history;
    ASSERT_TRUE(history.Open(folder.Path("history.sqlite")));
    const struct {
        StrView8 text;
        uint32_t local_id;
        StrView8 reason;
    } failures[] = {{"refused", 41, "service-unavailable"},
                    {"cut off", 42, AwaitingReceipts::kUnconfirmedReason}};
    for (const auto& f : failures) {
        MessageRecord message(alice);
        ASSERT_TRUE(message.SetText(f.text));
        ASSERT_TRUE(history.Outbox().Queue(message, "me@x"));
        ASSERT_TRUE(history.Outbox().MarkSent(history.Outbox().LastQueuedId(), f.local_id));
        ASSERT_TRUE(history.Outbox().Reported(alice.protocol, f.local_id, false, f.reason));
    }
    host.history = &history;

    chats.OpenChat(alice);
    DrainEvents();
    ASSERT_EQ(Lines().size(), 3u);
    EXPECT_TRUE(ShownLine(0).endsWith(LibraryString(res::kStrServerCouldNotDeliver) +
                                      QStringLiteral("service-unavailable")));
    EXPECT_TRUE(ShownLine(1).endsWith(LibraryString(res::kStrMessageUnconfirmed)));
    EXPECT_EQ(LineItems(1), QStringList{LibraryString(res::kStrSendAgain)});
}

}  // namespace
}  // namespace quillo::ui
