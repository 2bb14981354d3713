// Messages typed while a service cannot send wait in the outbox: they go out after the next
// sign-on, in the order typed, each marked sent before the session gets it; a message that
// waited too long is reported failed instead of sent.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/session_manager/outbox.h"
#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;

// An outbox in memory that writes its marks into the sessions' call log, so that a test sees
// whether a message was marked before it was sent.
class FakeOutbox final : public Outbox {
  public:
    explicit FakeOutbox(CallLog& log) : log_(log) {}

    bool Queue(const MessageRecord& message, StrView8 own_account) override {
        if (full) return false;
        rows.push_back({next_id_++, own_account.ToStd(), message, "queued", false});
        return true;
    }
    std::vector<QueuedMessage> Waiting(int32_t service, StrView8 own_account) override {
        std::vector<QueuedMessage> out;
        for (const Row& row : rows)
            if (row.state == "queued" && row.message.protocol == service &&
                row.account == own_account.Sv())
                out.push_back({row.id, row.message, row.expired});
        return out;
    }
    bool MarkSent(int64_t id, uint32_t local_id) override {
        if (!Mark(id, "sent")) return false;
        for (Row& row : rows)
            if (row.id == id) row.message.local_id = local_id;
        return true;
    }
    void MarkFailed(int64_t id) override { Mark(id, "failed"); }
    bool MarkQueued(int64_t id) override { return Mark(id, "queued"); }
    bool Reported(int32_t service, uint32_t local_id, bool delivered, StrView8 reason) override {
        ++reports;
        for (Row& row : rows) {
            if (row.message.protocol != service || row.message.local_id != local_id ||
                row.state != "sent")
                continue;
            row.state = delivered ? "delivered" : "failed " + reason.ToStd();
            return true;
        }
        return false;
    }
    int64_t LastQueuedId() const override { return next_id_ - 1; }
    int reports = 0;  // delivery reports the outbox was asked about
    bool Cancel(int64_t id) override { return Change(id, "queued", "cancelled"); }
    bool Requeue(int64_t id) override { return Change(id, "failed", "queued"); }

    struct Row {
        int64_t id;
        std::string account;
        MessageRecord message;
        std::string state;
        bool expired;
    };
    std::vector<Row> rows;
    bool full = false;
    bool marks_fail = false;

  private:
    bool Mark(int64_t id, const std::string& state) {
        if (marks_fail) return false;
        for (Row& row : rows)
            if (row.id == id) row.state = state;
        log_.push_back("mark " + std::to_string(id) + " " + state);
        return true;
    }
    bool Change(int64_t id, const std::string& from, const std::string& to) {
        for (Row& row : rows) {
            if (row.id != id || row.state != from) continue;
            row.state = to;
            row.expired = false;
            log_.push_back("mark " + std::to_string(id) + " " + to);
            return true;
        }
        return false;
    }
    CallLog& log_;
    int64_t next_id_ = 1;
};

class OutboxTest : public SessionManagerTest {
  protected:
    OutboxTest() {
        sessions_ready_on_connect = false;
        manager.SetOutbox(&outbox);
    }

    static MessageRecord To(int32_t service, const std::string& id, const std::string& text) {
        ContactRecord contact(service);
        contact.id = StrView8(id);
        MessageRecord m(contact);
        m.SetText(text);
        return m;
    }
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const std::string& entry : log)
            if (entry.find(":send") != std::string::npos || entry.starts_with("mark"))
                out.push_back(entry);
        return out;
    }
    std::vector<ImEvent> EventCodes(ImEvent first, ImEvent last) const {
        std::vector<ImEvent> out;
        for (const UiCall& c : ui.calls)
            if (c.what == "event" && c.code >= first && c.code <= last) out.push_back(c.code);
        return out;
    }

    FakeOutbox outbox{log};
};

TEST_F(OutboxTest, MessagesTypedDuringTheSignOnGoOutInOrderEachMarkedFirst) {
    manager.Start(Complete(kJabber));
    manager.SendMessage(To(kJabber, "ann@x", "one"));
    manager.SendMessage(To(kJabber, "bob@x", "two"));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(manager.Waiting(kJabber), 0u);  // not in the sign-on queue as well
    EXPECT_THAT(EventCodes(ImEvent::MessageQueued, ImEvent::MessageQueued),
                ElementsAre(ImEvent::MessageQueued, ImEvent::MessageQueued));

    Session(kJabber)->BecomeReady();
    EXPECT_THAT(Sent(),
                ElementsAre("mark 1 sent", "5:send ann@x one", "mark 2 sent", "5:send bob@x two"));
    // The user interface hears of each one that went.
    EXPECT_THAT(EventCodes(ImEvent::QueuedMessageSent, ImEvent::QueuedMessageSent),
                ElementsAre(ImEvent::QueuedMessageSent, ImEvent::QueuedMessageSent));
    // A second sign-on finds nothing left to send.
    Session(kJabber)->BecomeReady();
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(OutboxTest, MessagesTypedAfterALostConnectionGoOutOnceAfterTheReconnection) {
    sessions_ready_on_connect = true;
    manager.Start(Complete(kIcq));
    Session(kIcq)->SetDisconnectionStatus(kDisconnectReconnect);
    manager.SendMessage(To(kIcq, "111", "one"));
    manager.SendMessage(To(kIcq, "111", "two"));
    EXPECT_TRUE(Sent().empty());
    // The next tick restarts the session; it signs on at once and takes both.
    RunFor(SessionManager::kIntervalMs + 200);
    ASSERT_EQ(created[kIcq], 2);
    EXPECT_THAT(Sent(),
                ElementsAre("mark 1 sent", "1:send 111 one", "mark 2 sent", "1:send 111 two"));
    // Stopping and starting again sends nothing a second time.
    manager.Stop(kIcq);
    manager.Start(Complete(kIcq));
    EXPECT_EQ(Sent().size(), 4u);
}

TEST_F(OutboxTest, WhatWaitedFromAnEarlierRunGoesOutAfterTheSignOn) {
    // Rows of the account left by a program that was killed, and one of another account.
    outbox.rows.push_back({7, "login", To(kIcq, "111", "left over"), "queued", false});
    outbox.rows.push_back({8, "other", To(kIcq, "111", "not mine"), "queued", false});
    manager.Start(Complete(kIcq));
    Session(kIcq)->BecomeReady();
    EXPECT_THAT(Sent(), ElementsAre("mark 7 sent", "1:send 111 left over"));
}

TEST_F(OutboxTest, AMessageThatWaitedTooLongIsReportedFailedNotSent) {
    outbox.rows.push_back({3, "login", To(kMsn, "a@b", "stale"), "queued", true});
    outbox.rows.push_back({4, "login", To(kMsn, "a@b", "fresh"), "queued", false});
    manager.Start(Complete(kMsn));
    Session(kMsn)->BecomeReady();
    EXPECT_THAT(Sent(), ElementsAre("mark 3 failed", "mark 4 sent", "3:send a@b fresh"));
    EXPECT_THAT(EventCodes(ImEvent::MessageNotSent, ImEvent::MessageNotSent),
                ElementsAre(ImEvent::MessageNotSent));
}

TEST_F(OutboxTest, NothingIsSentWhoseSentMarkCouldNotBeWritten) {
    manager.Start(Complete(kYahoo));
    manager.SendMessage(To(kYahoo, "y", "hello"));
    outbox.marks_fail = true;
    Session(kYahoo)->BecomeReady();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(outbox.rows.front().state, "queued");
}

TEST_F(OutboxTest, AFullOutboxRefusesTheMessageWithItsReason) {
    manager.Start(Complete(kAol));
    outbox.full = true;
    manager.SendMessage(To(kAol, "bob", "no room"));
    EXPECT_THAT(EventCodes(ImEvent::MessageQueued, ImEvent::MessageQueued), ::testing::IsEmpty());
    EXPECT_THAT(EventCodes(ImEvent::MessageNotSent, ImEvent::MessageNotSent),
                ElementsAre(ImEvent::MessageNotSent));
}

TEST_F(OutboxTest, AServiceThatIsNotRunningQueuesNothing) {
    manager.SendMessage(To(kIcq, "111", "nowhere"));
    EXPECT_TRUE(outbox.rows.empty());
    EXPECT_THAT(EventCodes(ImEvent::MessageQueued, ImEvent::MessageQueued), ::testing::IsEmpty());
}

TEST_F(OutboxTest, AReadySessionGetsTheMessageAtOnce) {
    manager.Start(Complete(kIcq));
    Session(kIcq)->BecomeReady();
    manager.SendMessage(To(kIcq, "111", "now"));
    EXPECT_THAT(Sent(), ElementsAre("1:send 111 now"));
    EXPECT_TRUE(outbox.rows.empty());
}

TEST_F(OutboxTest, ADeliveryReportOfAMessageSentAtOnceIsNotTheOutboxs) {
    manager.Start(Complete(kJabber));
    Session(kJabber)->BecomeReady();
    MessageRecord report = To(kJabber, "ann@x", "");
    report.local_id = manager.SendMessage(To(kJabber, "ann@x", "now"));
    report.code = ImEvent::MessageDelivered;
    Session(kJabber)->Raise(report);
    EXPECT_EQ(outbox.reports, 0);
}

TEST_F(OutboxTest, ASendThatFailsUnderAReadySessionWaitsAndGoesOutOnceAfterTheReconnection) {
    sessions_ready_on_connect = true;
    manager.Start(Complete(kJabber));
    Session(kJabber)->send_result = SendResult::kNotNow;
    const uint32_t number = manager.SendMessage(To(kJabber, "ann@x", "lost link"));
    ASSERT_EQ(outbox.rows.size(), 1u);
    EXPECT_EQ(outbox.rows[0].state, "queued");
    EXPECT_EQ(outbox.rows[0].message.local_id, number);
    EXPECT_THAT(EventCodes(ImEvent::MessageQueued, ImEvent::MessageQueued),
                ElementsAre(ImEvent::MessageQueued));
    EXPECT_THAT(EventCodes(ImEvent::MessageNotSent, ImEvent::MessageNotSent), ::testing::IsEmpty());

    // The connection is found dead; the next session signs on and takes the message once.
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    RunFor(SessionManager::kIntervalMs + 200);
    ASSERT_EQ(created[kJabber], 2);
    EXPECT_THAT(Sent(), ElementsAre("5:send failed ann@x lost link", "mark 1 sent",
                                    "5:send ann@x lost link"));
    // Under the number the user interface was given, so its receipt finds the row.
    EXPECT_THAT(Session(kJabber)->sent_numbers, ElementsAre(number));
    MessageRecord receipt = To(kJabber, "ann@x", "");
    receipt.local_id = number;
    receipt.code = ImEvent::MessageDelivered;
    Session(kJabber)->Raise(receipt);
    EXPECT_EQ(outbox.rows[0].state, "delivered");
    Session(kJabber)->BecomeReady();
    manager.Stop(kJabber);
    manager.Start(Complete(kJabber));
    EXPECT_EQ(Sent().size(), 3u);
}

TEST_F(OutboxTest, AQueuedMessageWhoseSendFailsWaitsAgainWithThoseBehindIt) {
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "111", "one"));
    manager.SendMessage(To(kIcq, "111", "two"));
    Session(kIcq)->send_result = SendResult::kNotNow;
    Session(kIcq)->BecomeReady();
    EXPECT_THAT(Sent(), ElementsAre("mark 1 sent", "1:send failed 111 one", "mark 1 queued"));
    EXPECT_THAT(EventCodes(ImEvent::QueuedMessageSent, ImEvent::MessageNotSent),
                ::testing::IsEmpty());

    log.clear();
    manager.Stop(kIcq, /*keep_account=*/true);
    manager.Start(Complete(kIcq));
    Session(kIcq)->BecomeReady();
    EXPECT_THAT(Sent(),
                ElementsAre("mark 1 sent", "1:send 111 one", "mark 2 sent", "1:send 111 two"));
}

TEST_F(OutboxTest, AMessageTheSessionCanNeverSendIsFailedNotKept) {
    outbox.rows.push_back({3, "login", To(kMsn, "a@b", "never"), "queued", false});
    outbox.rows.push_back({4, "login", To(kMsn, "a@b", "fine"), "queued", false});
    manager.Start(Complete(kMsn));
    Session(kMsn)->send_result = SendResult::kRefused;
    Session(kMsn)->BecomeReady();
    EXPECT_EQ(outbox.rows[0].state, "failed");
    EXPECT_EQ(outbox.rows[1].state, "failed");
    EXPECT_THAT(EventCodes(ImEvent::MessageNotSent, ImEvent::MessageNotSent),
                ElementsAre(ImEvent::MessageNotSent, ImEvent::MessageNotSent));

    // Typed to the ready session: refused at once, with its reason, and not queued.
    ui.calls.clear();
    ui.messages.clear();
    manager.SendMessage(To(kMsn, "a@b", "again"));
    EXPECT_EQ(outbox.rows.size(), 2u);
    EXPECT_THAT(ui.WithoutLog(), ElementsAre(Event(ImEvent::MessageNotSent, kMsn, "again")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].reason, kNotSentRefused);
}

TEST_F(OutboxTest, TheServicesWordOnAQueuedMessageMarksItsRow) {
    manager.Start(Complete(kJabber));
    const uint32_t refused = manager.SendMessage(To(kJabber, "ann@x", "bounced"));
    const uint32_t lost = manager.SendMessage(To(kJabber, "bob@x", "maybe lost"));
    const uint32_t fine = manager.SendMessage(To(kJabber, "cat@x", "arrived"));
    Session(kJabber)->BecomeReady();
    struct Case {
        uint32_t number;
        ImEvent code;
        std::string text;
    };
    for (const Case& c :
         {Case{refused, ImEvent::MessageNotDelivered, "service-unavailable"},
          Case{lost, ImEvent::MessageUnconfirmed, ""}, Case{fine, ImEvent::MessageDelivered, ""}}) {
        MessageRecord report = To(kJabber, "x", c.text);
        report.local_id = c.number;
        report.code = c.code;
        Session(kJabber)->Raise(report);
    }
    EXPECT_EQ(outbox.rows[0].state, "failed service-unavailable");
    EXPECT_EQ(outbox.rows[1].state, "failed unconfirmed");
    EXPECT_EQ(outbox.rows[2].state, "delivered");
}

TEST_F(OutboxTest, QueuedAndSentEventsNameTheMessageByItsOutboxKeyAndItsNumber) {
    manager.Start(Complete(kJabber));
    MessageRecord typed = To(kJabber, "ann@x", "one");
    typed.local_id = 41;  // the window's own number
    manager.SendMessage(typed);
    outbox.rows.push_back({9, "login", To(kJabber, "ann@x", "from before"), "queued", false});
    Session(kJabber)->BecomeReady();

    std::vector<std::tuple<ImEvent, int64_t, bool>> seen;  // event, outbox key, numbered
    for (const MessageRecord& m : ui.messages)
        if (m.code == ImEvent::MessageQueued || m.code == ImEvent::QueuedMessageSent)
            seen.emplace_back(m.code, m.outbox_id, m.local_id != 0);
    EXPECT_THAT(seen, ElementsAre(std::tuple(ImEvent::MessageQueued, int64_t{1}, true),
                                  std::tuple(ImEvent::QueuedMessageSent, int64_t{1}, true),
                                  std::tuple(ImEvent::QueuedMessageSent, int64_t{9}, true)));
    // A row of an earlier run gets a number of its own, so that its receipt can name it.
    EXPECT_NE(ui.messages.back().local_id, 0u);
}

TEST_F(OutboxTest, AWindowsNumbersAndTheOutboxsNeverNameTwoMessages) {
    manager.Start(Complete(kJabber));
    MessageRecord typed = To(kJabber, "ann@x", "typed now");
    typed.local_id = manager.NewMessageNumber();
    manager.SendMessage(typed);
    outbox.rows.push_back({9, "login", To(kJabber, "ann@x", "from before"), "queued", false});
    Session(kJabber)->BecomeReady();
    const uint32_t next = manager.NewMessageNumber();
    std::vector<uint32_t> numbers;
    for (const MessageRecord& m : ui.messages)
        if (m.code == ImEvent::QueuedMessageSent) numbers.push_back(m.local_id);
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0], typed.local_id);
    EXPECT_NE(numbers[1], typed.local_id);
    EXPECT_NE(next, numbers[0]);
    EXPECT_NE(next, numbers[1]);
}

TEST_F(OutboxTest, ACancelledMessageIsNeverSentAndOneAlreadySentCannotBeCancelled) {
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "111", "keep"));
    manager.SendMessage(To(kIcq, "111", "drop"));
    EXPECT_TRUE(manager.CancelQueued(2));
    EXPECT_FALSE(manager.CancelQueued(2));   // once
    EXPECT_FALSE(manager.CancelQueued(0));   // no key
    EXPECT_FALSE(manager.CancelQueued(77));  // unknown
    Session(kIcq)->BecomeReady();
    EXPECT_THAT(Sent(), ElementsAre("mark 2 cancelled", "mark 1 sent", "1:send 111 keep"));
    EXPECT_FALSE(manager.CancelQueued(1));
}

TEST_F(OutboxTest, AFailedMessageSentAgainGoesOutOnceAtOnceWhenTheServiceCanSend) {
    outbox.rows.push_back({3, "login", To(kMsn, "a@b", "stale"), "queued", true});
    manager.Start(Complete(kMsn));
    Session(kMsn)->BecomeReady();
    ASSERT_THAT(Sent(), ElementsAre("mark 3 failed"));

    EXPECT_TRUE(manager.SendAgain(kMsn, 3));
    EXPECT_FALSE(manager.SendAgain(kMsn, 3));  // it is no longer failed
    EXPECT_THAT(Sent(),
                ElementsAre("mark 3 failed", "mark 3 queued", "mark 3 sent", "3:send a@b stale"));
    EXPECT_EQ(ui.messages.back().code, ImEvent::QueuedMessageSent);
    EXPECT_EQ(ui.messages.back().outbox_id, 3);
}

TEST_F(OutboxTest, AFailedMessageSentAgainWhileSigningOnWaitsForTheSignOn) {
    outbox.rows.push_back({5, "login", To(kYahoo, "y", "later"), "failed", false});
    manager.Start(Complete(kYahoo));
    EXPECT_TRUE(manager.SendAgain(kYahoo, 5));
    EXPECT_THAT(Sent(), ElementsAre("mark 5 queued"));
    Session(kYahoo)->BecomeReady();
    EXPECT_THAT(Sent(), ElementsAre("mark 5 queued", "mark 5 sent", "4:send y later"));
    // Without an outbox nothing is sent again.
    manager.SetOutbox(nullptr);
    EXPECT_FALSE(manager.SendAgain(kYahoo, 5));
    EXPECT_FALSE(manager.CancelQueued(5));
}

}  // namespace
}  // namespace quillo::testing
