// The kept lines in a chat: the last 50 above a separator when the chat opens, earlier pages at
// the top, dates on lines of other days, no double line for the message that opened the chat;
// and the history window: results as typed with the match marked, the conversation around a
// result, clearing, export and keeping none.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "core/model/protocol_id.h"
#include "lang/resource_ids.h"
#include "storage/history/history_export.h"
#include "storage/history/history_option.h"
#include "storage/history/history_time.h"
#include "storage/settings_store.h"
#include "tests/storage/temp_folder.h"
#include "ui/chat/chat_manager.h"
#include "ui/chat/chat_window.h"
#include "ui/chat/conversation_renderer.h"
#include "ui/history/history_window.h"
#include "ui_chat_support.h"

namespace quillo::ui {
namespace {

using testing::DrainEvents;
using testing::MakeContact;
using testing::MakeMessage;

// 2024-05-01 14:03 local is "today" for the host; these are times before it.
int64_t LocalMs(int month, int day, int hour, int minute) {
    // The fields are 16 bits wide and braces refuse a narrowing from int, hence the casts. The
    // result depends on the time zone of the machine, as the dates in the expected headers do.
    return history::EpochMsFromLocal({.year = 2024,
                                      .month = static_cast<uint16_t>(month),
                                      .day = static_cast<uint16_t>(day),
                                      .hour = static_cast<uint16_t>(hour),
                                      .minute = static_cast<uint16_t>(minute)});
}

// Members are destroyed in reverse order: the chats go before the host and the history they use,
// and the folder goes last, after the database inside it. Keep that order when adding members.
class ChatHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(history_.Open(folder_.Path("data/history.sqlite")));
        // The chats are given nothing but the host, so the history has to be set there before a
        // chat is opened.
        host.history = &history_;
        host.List(alice);
    }
    // n kept lines with alice: "old i", every tenth one of the user's own; the last two today,
    // the others on the days before.
    void Keep(int n) {
        std::vector<history::HistoryEntry> entries;
        for (int i = 0; i < n; ++i) {
            history::HistoryEntry entry;
            entry.service = kJabber;
            entry.account = "me@x";
            entry.contact = "alice@x";
            entry.direction = i % 10 == 9 ? history::Direction::kOut : history::Direction::kIn;
            entry.sent_ms = i >= n - 2 ? LocalMs(5, 1, 9, 5) : LocalMs(4, 30 - (n - i) / 100, 9, 5);
            entry.text = "old " + std::to_string(i);
            entries.push_back(entry);
        }
        // The lines go straight into the database, not through the recorder, so they can be read
        // as soon as this returns.
        history::HistoryDatabase& db = history_.Read();
        ASSERT_TRUE(db.Append(entries));
    }
    std::vector<ConversationLine>& Lines() { return chats.ConversationOf("alice@x").lines; }
    QString Shown() { return chats.Window().Area()->Display()->toPlainText(); }

    testing::TempFolder folder_;
    history::History history_;
    testing::RecordingChatHost host;
    ChatManager chats{host};
    ContactRecord alice =
        MakeContact({.service = kJabber, .id = "alice@x", .name = "Alice", .status = 1});
};

TEST_F(ChatHistoryTest, OpeningAChatShowsTheLastFiftyKeptLinesAboveASeparator) {
    Keep(120);
    chats.OpenChat(alice);
    DrainEvents();
    // Fifty kept lines and the separator. Of 120 lines the last fifty begin at 120 - 50 = 70.
    ASSERT_EQ(Lines().size(), 51u);
    EXPECT_EQ(Lines()[0].text, "old 70");
    EXPECT_EQ(Lines()[49].text, "old 119");
    EXPECT_EQ(Lines()[50].kind, LineKind::kSeparator);
    EXPECT_EQ(Lines()[49].kind, LineKind::kOwn);
    EXPECT_EQ(Lines()[49].name, "You");
    // Lines of an earlier day carry their date; today's only the time, as live lines do.
    EXPECT_TRUE(Lines()[0].dated);
    EXPECT_EQ(LineHeader(Lines()[0]), "Alice (2024-04-30 09:05): ");
    // Index 48 is "old 118", the first of the two lines kept today and one from Alice.
    EXPECT_FALSE(Lines()[48].dated);
    EXPECT_EQ(LineHeader(Lines()[48]), "Alice (09:05): ");
    EXPECT_TRUE(Shown().contains(QStringLiteral("old 119")));
    EXPECT_TRUE(Shown().contains(QString(24, QChar(0x2500))));
}

TEST_F(ChatHistoryTest, ScrollingToTheTopBringsEarlierPagesUntilNoneIsLeft) {
    Keep(120);
    chats.OpenChat(alice);
    DrainEvents();
    QScrollBar* bar = chats.Window().Area()->Display()->verticalScrollBar();
    // A scroll bar sends its signal only when the value changes. Without a range, moving to the
    // minimum would change nothing and no earlier page would be asked for.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->minimum());
    DrainEvents();
    ASSERT_EQ(Lines().size(), 101u);
    EXPECT_EQ(Lines()[0].text, "old 20");
    EXPECT_GT(bar->value(), bar->minimum());  // what was on screen stays there
    EXPECT_TRUE(Shown().startsWith(QStringLiteral("Alice (2024-04-")));
    EXPECT_TRUE(chats.ShowEarlierKeptLines());
    EXPECT_EQ(Lines().size(), 121u);
    EXPECT_EQ(Lines()[0].text, "old 0");
    EXPECT_FALSE(chats.ShowEarlierKeptLines());
}

TEST_F(ChatHistoryTest, TheMessageThatOpensTheChatIsShownOnce) {
    Keep(3);
    // The session manager has kept the message before the chat gets it.
    history::HistoryEntry incoming;
    incoming.service = kJabber;
    incoming.contact = "alice@x";
    // The same minute as the host's present time, so the kept copy stands for the very message
    // that arrives below.
    incoming.sent_ms = LocalMs(5, 1, 14, 3);
    incoming.text = "new one";
    std::vector<history::HistoryEntry> batch = {incoming};
    ASSERT_TRUE(history_.Read().Append(batch));
    chats.ReceiveMessage(MakeMessage(alice, "new one"));
    DrainEvents();
    // Three old lines, the separator and the live message. A sixth line would mean that the kept
    // copy had also been shown above the separator.
    ASSERT_EQ(Lines().size(), 5u);
    EXPECT_EQ(Lines()[2].text, "old 2");
    EXPECT_EQ(Lines()[3].kind, LineKind::kSeparator);
    EXPECT_EQ(Lines()[4].text, "new one");
    EXPECT_EQ(Shown().count(QStringLiteral("new one")), 1);
}

TEST_F(ChatHistoryTest, TheChatMenuOpensTheHistoryWindow) {
    chats.OpenChat(alice);
    chats.Window().RunCommand(res::kCmdHistory);
    // The host only counts the request; no history window is made here.
    EXPECT_EQ(host.history_opened, 1);
}

class HistoryWindowTest : public ChatHistoryTest {
  protected:
    void SetUp() override {
        // Opens the database, which Keep needs before it can append.
        ChatHistoryTest::SetUp();
        Keep(30);
        // With these two there are 32 entries, 31 of them with alice. Both are dated before the
        // lines from Keep but appended after them. The values go by position, so they must follow
        // the order of the fields in HistoryEntry.
        std::vector<history::HistoryEntry> more = {
            {0, kYahoo, "me", "bob", history::Direction::kIn, LocalMs(4, 2, 10, 0), 0,
             "Un café crème pour Bob", history::DeliveryState::kNone, "", ""},
            {0, kJabber, "me@x", "alice@x", history::Direction::kOut, LocalMs(4, 2, 11, 0), 0,
             "Ещё кофе? <b>no markup</b>", history::DeliveryState::kSent, "", ""}};
        ASSERT_TRUE(history_.Read().Append(more));
        window_ = std::make_unique<HistoryWindow>(testing::EnglishLibrary(), history_, settings_,
                                                  nullptr);
        // Every question is noted and answered yes, so clearing runs without a box that waits for
        // a user.
        window_->SetAsk([this](const QString& question) {
            asked_ << question;
            return true;
        });
    }
    QString Results() { return window_->Results()->toHtml(); }

    SettingsStore settings_{""};
    std::unique_ptr<HistoryWindow> window_;
    QStringList asked_;
};

TEST_F(HistoryWindowTest, ResultsComeAsTypedWithTheMatchMarked) {
    // The keys arrive one by one, and the results are read straight afterwards without running the
    // event loop, so the search has to finish within the key event.
    QTest::keyClicks(window_->FindField(), QStringLiteral("caf"));
    const QString plain = window_->Results()->toPlainText();
    EXPECT_TRUE(plain.contains(QStringLiteral("bob"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("Un café crème pour Bob")));
    // Three typed letters mark the whole word they begin. Either form of the closing tag in Qt's
    // HTML will do.
    EXPECT_TRUE(Results().contains(QStringLiteral(">café</span>")) ||
                Results().contains(QStringLiteral(">café<")))
        << Results().toStdString();
    window_->FindField()->setText(QStringLiteral("кофе"));
    // The tags show up as plain text, so the message was escaped and not taken as markup.
    EXPECT_TRUE(window_->Results()->toPlainText().contains(QStringLiteral("<b>no markup</b>")));
    // The filters narrow the same search.
    window_->FindField()->setText(QStringLiteral("old"));
    // The contact's id appears once in each result, so counting it counts the results: the thirty
    // lines from Keep.
    EXPECT_EQ(window_->Results()->toPlainText().count(QStringLiteral("alice@x")), 30);
    // The entry is looked up by its service number, not by its place in the list. Bob's only line
    // has no "old" in it, so text and service together leave nothing.
    window_->ServiceField()->setCurrentIndex(window_->ServiceField()->findData(kYahoo));
    EXPECT_TRUE(window_->Results()->toPlainText().isEmpty());
}

TEST_F(HistoryWindowTest, TheDateRangeLimitsTheResults) {
    window_->FindField()->setText(QStringLiteral("old"));
    window_->DateRange()->setChecked(true);
    window_->FromDate()->setDate(QDate(2024, 5, 1));
    window_->ToDate()->setDate(QDate(2024, 5, 1));
    // Of thirty lines only 28 and 29 are dated 1 May. Both ends are the same day and the lines are
    // from 09:05, so the last day counts in full.
    EXPECT_EQ(window_->Results()->toPlainText().count(QStringLiteral("alice@x")), 2);
}

TEST_F(HistoryWindowTest, OpeningAResultShowsTheConversationAroundIt) {
    window_->FindField()->setText(QStringLiteral("\"old 15\""));
    history::SearchFilter filter;
    filter.text = "\"old 15\"";
    // The same search is run on the database directly to get the entry's id, which ShowAround
    // takes.
    const std::vector<history::SearchHit> hits = history_.Read().Search(filter);
    ASSERT_EQ(hits.size(), 1u);
    window_->ShowAround(hits[0].entry.id);
    const QString around = window_->Around()->toPlainText();
    EXPECT_TRUE(around.contains(QStringLiteral("old 5")));
    EXPECT_TRUE(around.contains(QStringLiteral("old 25")));
    EXPECT_FALSE(around.contains(QStringLiteral("old 4\n")));
    EXPECT_FALSE(around.contains(QStringLiteral("café")));  // another conversation
}

TEST_F(HistoryWindowTest, ClearingAConversationAndEverything) {
    window_->ServiceField()->setCurrentIndex(window_->ServiceField()->findData(kYahoo));
    window_->ContactField()->setText(QStringLiteral("bob"));
    window_->ClearConversation();
    EXPECT_EQ(asked_.size(), 1);
    // The service and contact fields pick the conversation, here Bob's single line: 32 - 1 = 31.
    EXPECT_EQ(history_.Read().Count(), 31);
    window_->ClearAll();
    EXPECT_EQ(history_.Read().Count(), 0);
}

TEST_F(HistoryWindowTest, ExportWritesTheFilteredConversationExactly) {
    const std::string file = folder_.Path("alice.html");
    // Takes the place of the file dialog. The path is captured by reference and lives until the
    // test ends.
    window_->SetChooseFile([&](history::ExportFormat) { return QString::fromStdString(file); });
    window_->ServiceField()->setCurrentIndex(window_->ServiceField()->findData(kJabber));
    window_->ContactField()->setText(QStringLiteral("alice@x"));
    ASSERT_TRUE(window_->Export(history::ExportFormat::kHtml));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto messages = history::ReadExport(page, history::ExportFormat::kHtml);
    ASSERT_EQ(messages.size(), 31u);
    // By date this is the oldest line of the conversation, yet it comes last, so the export is not
    // sorted by rising date. The tags come back unchanged after the way through HTML.
    EXPECT_EQ(messages.back().text, "Ещё кофе? <b>no markup</b>");
}

TEST_F(HistoryWindowTest, KeepingNoneStopsTheRecorderAndIsSaved) {
    window_->KeepNone()->setChecked(true);
    // The recorder and the saved setting are checked apart, as the box has to change both.
    // Clearing the box sets the same recorder going again without reopening the history.
    EXPECT_FALSE(history_.Recorder().Keeping());
    EXPECT_FALSE(history::KeepsHistory(settings_));
    window_->KeepNone()->setChecked(false);
    EXPECT_TRUE(history_.Recorder().Keeping());
}

}  // namespace
}  // namespace quillo::ui
