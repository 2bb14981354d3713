// The outbox in the history file: queued rows come back oldest first, also to a new connection
// (a restart), leave the outbox once marked, are bounded per account, and expire after the
// days allowed; the user can cancel a waiting one and send a failed one again. A row marked
// sent under a number takes the service's later word on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/model/protocol_id.h"
#include "storage/history/history_database.h"
#include "storage/history/history_outbox.h"
#include "tests/storage/temp_folder.h"

namespace quillo::testing {
namespace {

using history::DeliveryState;
using history::HistoryOutbox;

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;

class HistoryOutboxTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(outbox_.Open(Path())); }
    std::string Path() const { return folder_.Path("history.sqlite"); }

    // The service reaches the message through its contact record, from which the message is built.
    static MessageRecord To(int32_t service, const std::string& id, const std::string& text) {
        ContactRecord contact(service);
        contact.id = StrView8(id);
        MessageRecord m(contact);
        m.SetText(text);
        return m;
    }
    static std::vector<std::string> Texts(const std::vector<QueuedMessage>& queued) {
        std::vector<std::string> texts;
        texts.reserve(queued.size());
        for (const QueuedMessage& q : queued) texts.push_back(q.message.text.ToStd());
        return texts;
    }

    TempFolder folder_;
    int64_t now_ms_ = 1'800'000'000'000;
    // The outbox asks this function for the time, and the function reads now_ms_ on each call, so
    // a test moves time forward by changing the member. The lambda captures this, so the outbox
    // must not outlive the fixture.
    HistoryOutbox outbox_{[this] { return now_ms_; }};
};

TEST_F(HistoryOutboxTest, QueuedMessagesComeBackInOrderAlsoAfterAReopen) {
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "111", "one"), "me"));
    ASSERT_TRUE(outbox_.Queue(To(kAol, "bob", "other service"), "me"));
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "222", "two"), "me"));
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "111", "other account"), "you"));

    HistoryOutbox reopened([this] { return now_ms_; });
    ASSERT_TRUE(reopened.Open(Path()));
    const std::vector<QueuedMessage> waiting = reopened.Waiting(kIcq, "me");
    EXPECT_EQ(Texts(waiting), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(waiting[1].message.contact.id.ToStd(), "222");
    EXPECT_EQ(waiting[1].message.protocol, kIcq);
    EXPECT_EQ(reopened.List(0).size(), 4u);
    EXPECT_EQ(reopened.List(kAol).size(), 1u);

    ASSERT_TRUE(reopened.MarkSent(waiting[0].id, 1));
    reopened.MarkFailed(waiting[1].id);
    EXPECT_TRUE(outbox_.Waiting(kIcq, "me").empty());
    // The rows stay in the history with their new state.
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(Path()));
    const auto kept = db.Latest({kIcq, "111", "me"}, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].state, DeliveryState::kSent);
    EXPECT_EQ(kept[0].direction, history::Direction::kOut);
}

TEST_F(HistoryOutboxTest, MessagesOlderThanTheLimitAreMarkedExpired) {
    outbox_.SetMaxAgeDays(2);
    ASSERT_TRUE(outbox_.Queue(To(kMsn, "a@b", "old"), "me"));
    now_ms_ += kDayMs;
    ASSERT_TRUE(outbox_.Queue(To(kMsn, "a@b", "newer"), "me"));
    now_ms_ += kDayMs + 1;
    // "old" is now two days and one millisecond old, "newer" one day and one millisecond. Only the
    // first is past the limit of two days, and Waiting still returns it, marked as expired, so the
    // caller decides what becomes of it.
    const std::vector<QueuedMessage> waiting = outbox_.Waiting(kMsn, "me");
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_TRUE(waiting[0].expired);
    EXPECT_FALSE(waiting[1].expired);
    // The default is a week.
    outbox_.SetMaxAgeDays(0);
    // A limit of 0 selects the default instead of expiring everything, and two days are well
    // within a week. The flag is worked out on each call, so a changed limit applies to messages
    // already queued.
    EXPECT_FALSE(outbox_.Waiting(kMsn, "me")[0].expired);
}

TEST_F(HistoryOutboxTest, AnAccountHoldsAtMostItsCapacity) {
    for (int64_t i = 0; i < HistoryOutbox::kCapacityPerAccount; ++i)
        ASSERT_TRUE(outbox_.Queue(To(kYahoo, "y", "m" + std::to_string(i)), "me"));
    EXPECT_FALSE(outbox_.Queue(To(kYahoo, "y", "one too many"), "me"));
    EXPECT_TRUE(outbox_.Queue(To(kYahoo, "y", "another account"), "you"));
    // Room again once one has gone.
    ASSERT_TRUE(outbox_.MarkSent(outbox_.Waiting(kYahoo, "me").front().id, 1));
    EXPECT_TRUE(outbox_.Queue(To(kYahoo, "y", "fits again"), "me"));
}

MessageRecord Numbered(MessageRecord message, uint32_t local_id) {
    message.local_id = local_id;
    return message;
}

TEST_F(HistoryOutboxTest, AReportFindsTheRowSentUnderItsNumberAndKeepsTheReason) {
    ASSERT_TRUE(outbox_.Queue(Numbered(To(kJabber, "ann@x", "one"), 4), "me"));
    ASSERT_TRUE(outbox_.Queue(Numbered(To(kJabber, "bob@x", "two"), 5), "me"));
    const std::vector<QueuedMessage> waiting = outbox_.Waiting(kJabber, "me");
    ASSERT_EQ(waiting.size(), 2u);
    // The numbers given in this run come back with the messages.
    EXPECT_EQ(waiting[0].message.local_id, 4u);
    EXPECT_EQ(waiting[1].message.local_id, 5u);
    ASSERT_TRUE(outbox_.MarkSent(waiting[0].id, 4));
    ASSERT_TRUE(outbox_.MarkSent(waiting[1].id, 5));
    // Marked once: a second mark is refused, so the message cannot go twice.
    EXPECT_FALSE(outbox_.MarkSent(waiting[0].id, 4));

    EXPECT_FALSE(outbox_.Reported(kGoogleTalk, 4, true, ""));  // another service's number 4
    EXPECT_FALSE(outbox_.Reported(kJabber, 6, true, ""));      // no message of that number
    EXPECT_TRUE(outbox_.Reported(kJabber, 4, true, ""));
    EXPECT_TRUE(outbox_.Reported(kJabber, 5, false, "service-unavailable"));

    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(Path()));
    const auto ann = db.Latest({kJabber, "ann@x", "me"}, 10);
    ASSERT_EQ(ann.size(), 1u);
    EXPECT_EQ(ann[0].state, DeliveryState::kDelivered);
    EXPECT_EQ(ann[0].reason, "");
    const auto bob = db.Latest({kJabber, "bob@x", "me"}, 10);
    ASSERT_EQ(bob.size(), 1u);
    EXPECT_EQ(bob[0].state, DeliveryState::kFailed);
    EXPECT_EQ(bob[0].reason, "service-unavailable");
}

TEST_F(HistoryOutboxTest, NumbersOfAnEarlierRunNameNothingInTheNextOne) {
    // The first run queues message 3 and sends it; no word comes before the program ends.
    ASSERT_TRUE(outbox_.Queue(Numbered(To(kJabber, "ann@x", "first run"), 3), "me"));
    ASSERT_TRUE(outbox_.Queue(Numbered(To(kJabber, "ann@x", "left over"), 4), "me"));
    ASSERT_TRUE(outbox_.MarkSent(outbox_.Waiting(kJabber, "me").front().id, 3));

    now_ms_ += 60'000;
    HistoryOutbox next([this] { return now_ms_; });
    ASSERT_TRUE(next.Open(Path()));
    const std::vector<QueuedMessage> waiting = next.Waiting(kJabber, "me");
    ASSERT_EQ(Texts(waiting), (std::vector<std::string>{"left over"}));
    // Its number belonged to the earlier run: the session manager gives it a new one.
    EXPECT_EQ(waiting[0].message.local_id, 0u);
    ASSERT_TRUE(next.MarkSent(waiting[0].id, 3));
    // This run's number 3 is the left-over message, not the first run's.
    EXPECT_TRUE(next.Reported(kJabber, 3, true, ""));
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(Path()));
    const auto kept = db.Latest({kJabber, "ann@x", "me"}, 10);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].state, DeliveryState::kSent);
    EXPECT_EQ(kept[1].state, DeliveryState::kDelivered);
}

TEST_F(HistoryOutboxTest, AMessageWhoseBytesNeverLeftWaitsAgainInItsPlace) {
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "111", "one"), "me"));
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "111", "two"), "me"));
    const int64_t first = outbox_.Waiting(kIcq, "me").front().id;
    ASSERT_TRUE(outbox_.MarkSent(first, 1));
    ASSERT_TRUE(outbox_.MarkQueued(first));
    EXPECT_EQ(Texts(outbox_.Waiting(kIcq, "me")), (std::vector<std::string>{"one", "two"}));
}

TEST_F(HistoryOutboxTest, AClosedOutboxKeepsNothing) {
    HistoryOutbox closed;
    EXPECT_FALSE(closed.Queue(To(kIcq, "111", "x"), "me"));
    EXPECT_TRUE(closed.Waiting(kIcq, "me").empty());
    EXPECT_FALSE(closed.MarkSent(1, 1));
    EXPECT_FALSE(closed.Reported(kIcq, 1, true, ""));
}

TEST_F(HistoryOutboxTest, CancelRemovesOnlyAWaitingMessageAndLeavesNoRow) {
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "111", "keep"), "me"));
    const int64_t keep = outbox_.LastQueuedId();
    ASSERT_TRUE(outbox_.Queue(To(kIcq, "111", "drop"), "me"));
    const int64_t drop = outbox_.LastQueuedId();
    EXPECT_NE(keep, drop);
    EXPECT_EQ(outbox_.Waiting(kIcq, "me").back().id, drop);

    EXPECT_TRUE(outbox_.Cancel(drop));
    EXPECT_FALSE(outbox_.Cancel(drop));
    ASSERT_TRUE(outbox_.MarkSent(keep, 1));
    EXPECT_FALSE(outbox_.Cancel(keep));  // it has gone already
    EXPECT_TRUE(outbox_.Waiting(kIcq, "me").empty());
    // The history holds the sent one only, and its search no longer finds the cancelled text.
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(Path()));
    const auto kept = db.Latest({kIcq, "111", "me"}, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "keep");
    history::SearchFilter filter;
    filter.text = "drop";
    EXPECT_TRUE(db.Search(filter).empty());
}

TEST_F(HistoryOutboxTest, RequeueTakesBackOnlyAFailedMessageWithItsAgeFromNow) {
    outbox_.SetMaxAgeDays(1);
    ASSERT_TRUE(outbox_.Queue(To(kMsn, "a@b", "late"), "me"));
    const int64_t id = outbox_.LastQueuedId();
    EXPECT_FALSE(outbox_.Requeue(id));  // still waiting
    now_ms_ += 2 * kDayMs;
    ASSERT_TRUE(outbox_.Waiting(kMsn, "me").front().expired);
    outbox_.MarkFailed(id);

    EXPECT_TRUE(outbox_.Requeue(id));
    EXPECT_FALSE(outbox_.Requeue(id));  // once
    const std::vector<QueuedMessage> waiting = outbox_.Waiting(kMsn, "me");
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].id, id);
    EXPECT_FALSE(waiting[0].expired);
    ASSERT_TRUE(outbox_.MarkSent(id, 1));
    EXPECT_FALSE(outbox_.Requeue(id));  // a sent one is not sent again
    EXPECT_FALSE(HistoryOutbox().Requeue(id));
    EXPECT_FALSE(HistoryOutbox().Cancel(id));
}

}  // namespace
}  // namespace quillo::testing
