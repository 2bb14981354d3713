// The manager reports every message to its message log: incoming ones stamped, with the
// account's login; outgoing ones sent, waiting for the sign-on or failed, and the waiting ones
// again when they go out or come back unsent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session_manager/message_log.h"
#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;

class RecordingLog final : public MessageLog {
  public:
    void Incoming(const MessageRecord& m, StrView8 account) override {
        calls.push_back("in " + m.text.ToStd() + " as " + account.ToStd() + " at " +
                        std::to_string(m.time.minute));
    }
    void Outgoing(const MessageRecord& m, StrView8 account, Fate fate) override {
        static const char* const kFates[] = {"sent", "queued", "failed"};
        calls.push_back("out " + m.text.ToStd() + " as " + account.ToStd() + " " +
                        kFates[static_cast<int>(fate)]);
    }
    void WaitingSent(int32_t service) override {
        calls.push_back("waiting sent " + std::to_string(service));
    }
    void WaitingFailed(const MessageRecord& m) override {
        calls.push_back("waiting failed " + m.text.ToStd());
    }
    void DeliveryReported(const MessageRecord& m) override {
        calls.push_back("reported " + std::to_string(EventNumber(m.code)) + " " +
                        std::to_string(m.local_id));
    }
    void SentElsewhere(const MessageRecord& m, StrView8 account) override {
        calls.push_back("elsewhere " + m.contact.id.ToStd() + " " + m.text.ToStd() + " as " +
                        account.ToStd() + " at " + std::to_string(m.time.minute));
    }
    std::vector<std::string> calls;
};

class MessageLogTest : public SessionManagerTest {
  protected:
    MessageLogTest() { manager.SetMessageLog(&log_); }
    // The log is a member of this class and is destroyed before the base fixture, so the manager
    // must let go of its pointer first.
    ~MessageLogTest() override { manager.SetMessageLog(nullptr); }

    MessageRecord To(int32_t service, const std::string& text) {
        ContactRecord contact(service);
        contact.id = "pal";
        MessageRecord m(contact);
        m.SetText(text);
        return m;
    }

    RecordingLog log_;
};

TEST_F(MessageLogTest, IncomingMessagesAreLoggedStampedWithTheAccountsLogin) {
    manager.Start(Complete(kAol));
    clock.SetLocalTime(platform::LocalTime{2026, 12, 2, 22, 14, 7, 0, 0});
    MessageRecord message = To(kAol, "hello");
    message.code = ImEvent::Message;
    Session(kAol)->Raise(message);
    EXPECT_THAT(log_.calls, ElementsAre("in hello as login at 7"));
}

TEST_F(MessageLogTest, OutgoingMessagesCarryWhatBecameOfThem) {
    manager.SendMessage(To(kIcq, "nobody runs"));
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "ready"));
    // With no service running there is no login to report, hence the empty account and the two
    // spaces before "failed".
    EXPECT_THAT(log_.calls, ElementsAre("out nobody runs as  failed", "out ready as login sent"));
}

TEST_F(MessageLogTest, AMessageSentFromAnotherDeviceIsLoggedAsTheUsersOwnLine) {
    manager.Start(Complete(kJabber));
    clock.SetLocalTime(platform::LocalTime{2026, 12, 2, 22, 14, 31, 0, 0});
    MessageRecord carbon = To(kJabber, "from my phone");
    carbon.code = ImEvent::OwnMessageElsewhere;
    Session(kJabber)->Raise(carbon);
    EXPECT_THAT(log_.calls, ElementsAre("elsewhere pal from my phone as login at 31"));
}

TEST_F(MessageLogTest, ReceiptsOfMessagesSentAtOnceReachTheLog) {
    manager.Start(Complete(kJabber));
    const uint32_t number = manager.SendMessage(To(kJabber, "hi"));
    MessageRecord receipt = To(kJabber, "");
    receipt.local_id = number;
    receipt.code = ImEvent::MessageDelivered;
    Session(kJabber)->Raise(receipt);
    EXPECT_THAT(log_.calls,
                ElementsAre("out hi as login sent", "reported 201 " + std::to_string(number)));
}

class WaitingMessageLogTest : public MessageLogTest {
  protected:
    WaitingMessageLogTest() { sessions_ready_on_connect = false; }
};

TEST_F(WaitingMessageLogTest, WaitingMessagesAreQueuedThenSent) {
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "one"));
    manager.SendMessage(To(kIcq, "two"));
    Session(kIcq)->BecomeReady();
    // One call reports the release of both messages; it names the service (1 is ICQ), not the
    // messages.
    EXPECT_THAT(log_.calls, ElementsAre("out one as login queued", "out two as login queued",
                                        "waiting sent 1"));
}

TEST_F(WaitingMessageLogTest, WaitingMessagesOfAStoppedServiceFail) {
    manager.Start(Complete(kIcq));
    manager.SendMessage(To(kIcq, "lost"));
    manager.Stop(kIcq);
    // A waiting message that fails comes back through its own call, not as a second outgoing line.
    EXPECT_THAT(log_.calls, ElementsAre("out lost as login queued", "waiting failed lost"));
}

}  // namespace
}  // namespace quillo::testing
