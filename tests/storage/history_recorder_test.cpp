// The recorder turns the manager's reports into kept messages: times, account, direction, the
// delivery state, and the later state of a message that waited for the sign-on.
#include <gtest/gtest.h>

#include "core/session/event_codes.h"
#include "storage/history/history.h"
#include "storage/history/history_time.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

using history::DeliveryState;
using history::Direction;
using Fate = MessageLog::Fate;

// Each test hands MessageRecords to the recorder of a History opened on a real file, then reads
// the conversation back through Kept and checks the stored entries. gtest builds a new fixture for
// each test, so no entries carry over from one to the next.
class HistoryRecorderTest : public ::testing::Test {
  protected:
    // The fresh folder has no "data" subfolder, so Open has to create it. A failed assertion here
    // keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(history_.Open(folder_.Path("data/history.sqlite"))); }

    // The contact is the other party in both directions, and its service number 5 must match the
    // key used in Kept.
    MessageRecord To(const char* id, const char* text) {
        ContactRecord contact(5);
        contact.id = StrView8::FromCString(id);
        MessageRecord m(contact);
        m.SetText(StrView8::FromCString(text));
        return m;
    }
    std::vector<history::HistoryEntry> Kept(const char* id) {
        // Tests call this straight after recording, with no flush between, so Read has to show
        // everything recorded so far. Entries come oldest first.
        return history_.Read().Latest({5, id, ""}, 50);
    }

    // Declared before history_, so it is destroyed after it: the history goes first, then the
    // folder is removed.
    TempFolder folder_;
    history::History history_;
};

TEST_F(HistoryRecorderTest, TheFolderIsPrivateAndMessagesKeepTheirTimes) {
    EXPECT_EQ(ModeOf(folder_.Path("data")), 0700);
    MessageRecord in = To("amy", "hello");
    in.time = {.year = 2026, .month = 12, .day = 24, .hour = 9, .minute = 5, .second = 7};
    history_.Recorder().Incoming(in, "me");
    history_.Recorder().Outgoing(To("amy", "hi"), "me", Fate::kSent);
    const auto kept = Kept("amy");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].sent_ms, history::EpochMsFromLocal(in.time));
    EXPECT_GT(kept[0].received_ms, kept[0].sent_ms);  // received now, sent on 24 December
    EXPECT_EQ(kept[0].account, "me");
    EXPECT_EQ(kept[1].direction, Direction::kOut);
    EXPECT_EQ(kept[1].state, DeliveryState::kSent);
    // An outgoing message has no receiving time. To left its time unset, so the recorder has to
    // supply sent_ms itself.
    EXPECT_EQ(kept[1].received_ms, 0);
    EXPECT_GT(kept[1].sent_ms, 0);
}

TEST_F(HistoryRecorderTest, WaitingMessagesBecomeSentOrFailed) {
    history::HistoryRecorder& recorder = history_.Recorder();
    recorder.Outgoing(To("amy", "one"), "me", Fate::kQueued);
    recorder.Outgoing(To("amy", "two"), "me", Fate::kQueued);
    recorder.Outgoing(To("amy", "no room"), "me", Fate::kFailed);
    std::vector<history::HistoryEntry> kept = Kept("amy");
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].state, DeliveryState::kQueued);
    EXPECT_EQ(kept[2].state, DeliveryState::kFailed);

    // The failure comes first because WaitingSent names only the service: called earlier, it would
    // cover "two" as well. It must then leave the failed entry alone.
    recorder.WaitingFailed(To("amy", "two"));
    recorder.WaitingSent(5);
    kept = Kept("amy");
    EXPECT_EQ(kept[0].state, DeliveryState::kSent);
    EXPECT_EQ(kept[1].state, DeliveryState::kFailed);
}

TEST_F(HistoryRecorderTest, AMessageSentFromAnotherDeviceIsAnOwnLineOfItsConversation) {
    history_.Recorder().Incoming(To("amy", "where are you?"), "me");
    MessageRecord carbon = To("amy", "on my way");
    carbon.time = {.year = 2026, .month = 12, .day = 24, .hour = 9, .minute = 6, .second = 0};
    history_.Recorder().SentElsewhere(carbon, "me");
    const auto kept = Kept("amy");
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].text, "on my way");
    EXPECT_EQ(kept[1].direction, Direction::kOut);
    EXPECT_EQ(kept[1].state, DeliveryState::kSent);
    EXPECT_EQ(kept[1].account, "me");
    EXPECT_EQ(kept[1].sent_ms, history::EpochMsFromLocal(carbon.time));
}

TEST_F(HistoryRecorderTest, TheServicesWordOnASentMessageIsKeptWithItsReason) {
    history::HistoryRecorder& recorder = history_.Recorder();
    struct Case {
        const char* contact;
        ImEvent code;
        const char* text;
        DeliveryState state;
        const char* reason;
    };
    // An empty report text still gives a reason when the message is unconfirmed, but none when it
    // is delivered.
    const Case cases[] = {
        {"amy", ImEvent::MessageDelivered, "", DeliveryState::kDelivered, ""},
        {"bob", ImEvent::MessageNotDelivered, "item-not-found", DeliveryState::kFailed,
         "item-not-found"},
        {"cy", ImEvent::MessageUnconfirmed, "", DeliveryState::kFailed, "unconfirmed"},
    };
    uint32_t number = 0;
    for (const Case& c : cases) {
        MessageRecord sent = To(c.contact, "hello");
        sent.local_id = ++number;
        recorder.Outgoing(sent, "me", Fate::kSent);
        MessageRecord report = To(c.contact, c.text);
        // The report's text is not the message's, so the number links them: bob's report carries 2
        // and "item-not-found", his message 2 and "hello".
        report.local_id = number;
        report.code = c.code;
        recorder.DeliveryReported(report);
    }
    // Checked only after all reports are in, so a report that changed another contact's entry
    // would show.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contact);
        const auto kept = Kept(c.contact);
        // A report updates the entry in place and adds no line.
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].state, c.state);
        EXPECT_EQ(kept[0].reason, c.reason);
    }
}

TEST_F(HistoryRecorderTest, KeepingNoneWritesNothing) {
    history_.Recorder().SetKeeping(false);
    history_.Recorder().Incoming(To("amy", "unseen"), "me");
    history_.Recorder().Outgoing(To("amy", "unsaid"), "me", Fate::kSent);
    history_.Recorder().SentElsewhere(To("amy", "unsaid elsewhere"), "me");
    EXPECT_TRUE(Kept("amy").empty());
}

}  // namespace
}  // namespace quillo::testing
