// Commands given while a session signs on: they wait for the session to be ready and go out in
// order; what cannot wait, or still waits when the service stops, comes back as a failure event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;

class SignOnQueueTest : public SessionManagerTest {
  protected:
    SignOnQueueTest() { sessions_ready_on_connect = false; }

    MessageRecord To(int32_t service, const std::string& id, const std::string& text) {
        ContactRecord contact(service);
        contact.id = StrView8(id);
        MessageRecord m(contact);
        m.SetText(text);
        return m;
    }
    ContactRecord Contact(int32_t service, const std::string& id, const std::string& name = "") {
        ContactRecord c(service);
        c.id = StrView8(id);
        c.name = StrView8(name);
        return c;
    }
    // The calls the sessions received after their connect.
    std::vector<std::string> Commands() const {
        std::vector<std::string> out;
        for (const std::string& entry : log)
            if (entry.find(":connect") == std::string::npos &&
                entry.find(":destroy") == std::string::npos)
                out.push_back(entry);
        return out;
    }
    // The failure events the user interface saw: code, then the message text or contact name.
    std::vector<std::string> Failures() const {
        std::vector<std::string> out;
        for (const UiCall& c : ui.calls)
            if (c.what == "event" &&
                (c.code == ImEvent::MessageNotSent || c.code == ImEvent::ChangeNotMade))
                out.push_back(std::to_string(EventNumber(c.code)) + " " + c.text);
        return out;
    }
};

TEST_F(SignOnQueueTest, CommandsWaitForTheSessionAndGoOutInOrder) {
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "111", "first"));
    manager.AddContact(Contact(kIcq, "222", "Two"));
    manager.SetStatus(kIcq, kStatusAway, "");
    manager.SetStatus(kIcq, kStatusBusy, "");  // only the last status matters
    manager.RenameContact(Contact(kIcq, "222", "Deux"));
    manager.SendMessage(To(kIcq, "111", "second"));
    EXPECT_TRUE(Commands().empty());
    // Six commands were given, but the count is four: two messages, the add and the rename. Status
    // changes wait without being counted.
    EXPECT_EQ(manager.Waiting(kIcq), 4u);
    // The status is kept by the account at once, as without a queue.
    EXPECT_EQ(manager.Account(kIcq)->status, kStatusBusy);

    Session(kIcq)->BecomeReady();
    // The status goes out between the add and the rename, where it was given, and only as busy
    // (2); the earlier away never reaches the session.
    EXPECT_THAT(Commands(), ElementsAre("1:send 111 first", "1:add 222", "1:status 2",
                                        "1:rename 222 Deux", "1:send 111 second"));
    EXPECT_EQ(manager.Waiting(kIcq), 0u);
    manager.SendMessage(To(kIcq, "111", "third"));
    // Once the session is ready the queue is bypassed: the call reaches the session before
    // SendMessage returns.
    EXPECT_EQ(Commands().back(), "1:send 111 third");
    EXPECT_TRUE(Failures().empty());
}

TEST_F(SignOnQueueTest, OtherServicesGetTheStatusWithItsText) {
    manager.Start(Complete(kAol));
    manager.SetStatus(kAol, kStatusAway, "out");
    manager.RemoveContact(Contact(kAol, "bob"));
    Session(kAol)->BecomeReady();
    // AOL gets status and text in one call, here 5 with "out", while ICQ in the test above gets
    // the bare number.
    EXPECT_THAT(Commands(), ElementsAre("2:status_text 5 out", "2:remove bob"));
}

TEST_F(SignOnQueueTest, WhatDoesNotFitComesBackAtOnce) {
    manager.Start(Complete(kMsn));
    for (size_t i = 0; i < SignOnQueue::kCapacity; ++i)
        manager.SendMessage(To(kMsn, "a@b", "m" + std::to_string(i)));
    EXPECT_TRUE(Failures().empty());
    manager.SendMessage(To(kMsn, "a@b", "one too many"));
    manager.BlockContact(Contact(kMsn, "c@d", "Cee"));
    manager.SetStatus(kMsn, kStatusBusy, "");  // takes no room
    // The refusals come during the calls themselves, before any sign-on: 100 with the message
    // text, 101 with the contact's name.
    EXPECT_THAT(Failures(), ElementsAre("100 one too many", "101 Cee"));
    EXPECT_EQ(manager.Waiting(kMsn), SignOnQueue::kCapacity);

    Session(kMsn)->BecomeReady();
    const auto commands = Commands();
    // One more than the capacity: messages m0 to m99, then the status that took no room.
    ASSERT_EQ(commands.size(), SignOnQueue::kCapacity + 1);
    EXPECT_EQ(commands.front(), "3:send a@b m0");
    EXPECT_EQ(commands[SignOnQueue::kCapacity - 1], "3:send a@b m99");
    // The space at the end is followed by the empty status text.
    EXPECT_EQ(commands.back(), "3:status_text 2 ");
}

TEST_F(SignOnQueueTest, AStopBeforeReadyReturnsEveryWaitingCommandAfterTheOfflineHandling) {
    manager.Start(Complete(kYahoo));
    manager.SendMessage(To(kYahoo, "amy", "hello"));
    manager.AddContact(Contact(kYahoo, "ben", "Ben"));
    manager.SetStatus(kYahoo, kStatusAway, "gone");
    manager.SendMessage(To(kYahoo, "amy", "are you there"));
    ui.calls.clear();
    manager.Stop(kYahoo);
    EXPECT_THAT(ui.WithoutLog(),
                ElementsAre(Event(ImEvent::ServiceOffline, kYahoo), Offline(kYahoo),
                            Event(ImEvent::MessageNotSent, kYahoo, "hello"),
                            Event(ImEvent::ChangeNotMade, kYahoo, "Ben"),
                            Event(ImEvent::MessageNotSent, kYahoo, "are you there")));
    EXPECT_EQ(manager.Waiting(kYahoo), 0u);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(SignOnQueueTest, AReconnectionCarriesTheQueueToTheNextSession) {
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "111", "kept"));
    Session(kIcq)->SetDisconnectionStatus(kDisconnectReconnect);
    // One interval plus some slack, enough for the tick that replaces the lost session.
    RunFor(SessionManager::kIntervalMs + 200);
    ASSERT_EQ(created[kIcq], 2);
    EXPECT_TRUE(Failures().empty());
    // The new session is not ready either, so the message still waits and has neither failed nor
    // been sent.
    EXPECT_EQ(manager.Waiting(kIcq), 1u);
    Session(kIcq)->BecomeReady();
    EXPECT_THAT(Commands(), ElementsAre("1:send 111 kept"));
}

TEST_F(SignOnQueueTest, ASessionThatLostItsConnectionIsNotReadyAgain) {
    // Undoes the fixture's setting: this session is ready first and then loses its connection, so
    // the message must be queued because of the loss, not because of a pending sign-on.
    sessions_ready_on_connect = true;
    manager.Start(Complete(kJabber));
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    manager.SendMessage(To(kJabber, "x@y", "after the loss"));
    EXPECT_TRUE(Commands().empty());
    // The budget is used up: the service stops and the message comes back.
    manager.Stop(kJabber);
    EXPECT_THAT(Failures(), ElementsAre("100 after the loss"));
}

TEST_F(SignOnQueueTest, TheFailureEventsCarryTheirReason) {
    std::vector<int32_t> reasons;
    class ReasonUi final : public UiEventSink {
      public:
        explicit ReasonUi(std::vector<int32_t>& out) : out_(out) {}
        void OnEvent(const Record& r) override {
            // Only message records carry a reason; events of other record types, such as the
            // offline event, are passed over.
            if (const MessageRecord* m = r.As<MessageRecord>()) out_.push_back(m->reason);
        }
        void OnServiceOffline(int32_t) override {}
        void OnListRefresh() override {}
        void OnServiceStarting(const AccountRecord&) override {}

      private:
        std::vector<int32_t>& out_;
    } reason_ui(reasons);
    manager.SetUi(&reason_ui);
    manager.Start(Complete(kGoogleTalk));
    // The bound is inclusive, so one message more than the capacity is sent and exactly the last
    // one is refused.
    for (size_t i = 0; i <= SignOnQueue::kCapacity; ++i)
        manager.SendMessage(To(kGoogleTalk, "g@h", "x"));
    ASSERT_EQ(reasons, std::vector<int32_t>{kNotSentQueueFull});
    manager.Stop(kGoogleTalk);
    // The stop returns the full queue, which adds one reason per waiting message to the single
    // refusal before it.
    EXPECT_EQ(reasons.size(), SignOnQueue::kCapacity + 1);
    EXPECT_EQ(reasons.back(), kNotSentSignOnEnded);
    // The local sink is destroyed when the test body ends, before the fixture and its manager, so
    // the manager must be pointed back at the fixture's own.
    manager.SetUi(&ui);
}

}  // namespace
}  // namespace quillo::testing
