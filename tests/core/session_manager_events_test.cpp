// What the manager adds when it hands the sessions' events to the user interface.
#include <gtest/gtest.h>

#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SessionManagerEventsTest : public SessionManagerTest {
  protected:
    // Starting the service already makes calls on the interface, so they are cleared here and each
    // test can compare the complete list of what its own events cause. The session pointer is
    // borrowed from the manager and holds only while that session is not replaced.
    void SetUp() override {
        manager.Start(Complete(kAol));
        session = Session(kAol);
        ui.calls.clear();
    }
    FakeSession* session = nullptr;
};

// Events raised without a sink are lost, not queued: setting the sink again replays nothing, and
// only the event raised afterwards arrives.
TEST_F(SessionManagerEventsTest, EventsBeforeTheSinkIsSetAreDropped) {
    manager.SetUi(nullptr);
    session->RaiseContact(kEventContactStatus, "a");
    MessageRecord message(kAol);
    message.code = kEventMessage;
    message.SetText("hi");
    session->Raise(message);
    manager.SetUi(&ui);
    EXPECT_THAT(ui.calls, IsEmpty());
    session->RaiseContact(kEventContactStatus, "a");
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventContactStatus, kAol)));
}

// The test leaves the message's time unset. The recorded minute 3 comes from the manual clock, set
// to 14:03, which shows that the manager stamps the message before passing it on.
TEST_F(SessionManagerEventsTest, IncomingMessagesGetTheArrivalTime) {
    clock.SetLocalTime(platform::LocalTime{2026, 12, 2, 22, 14, 3, 0, 0});
    ContactRecord from(kAol);
    from.id = "pal";
    MessageRecord message(from);
    message.code = kEventMessage;
    message.SetText("hello");
    session->Raise(message);
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventMessage, kAol, "hello")));
    EXPECT_THAT(ui.message_minutes, ElementsAre(3));
}

TEST_F(SessionManagerEventsTest, LostForGoodMarksOfflineRefreshesThenRaisesFiftyTwo) {
    ContactRecord lost(kAol);
    lost.code = kEventReconnectsExhausted;
    session->Raise(lost);
    // The order matters: first the session's own event, then the offline mark and the list
    // refresh, and the follow-up event last.
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventReconnectsExhausted, kAol), Offline(kAol),
                                      Refresh(), Event(kEventConnectionLost, kAol)));
}

// The follow-up carries the name "me" over from the original event. Here the offline mark comes
// last and there is no list refresh, unlike when reconnects are exhausted.
TEST_F(SessionManagerEventsTest, LoginRefusedBecomesFortyThenOffline) {
    session->RaiseContact(kEventLoginRefusedOffline, "", "me");
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventLoginRefusedOffline, kAol, "me"),
                                      Event(kEventLoginRefused, kAol, "me"), Offline(kAol)));
}

TEST_F(SessionManagerEventsTest, SignOffMarksTheServiceOffline) {
    session->RaiseContact(kEventServiceOffline, "");
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventServiceOffline, kAol), Offline(kAol)));
}

// Each raised code is passed on first, then its counterpart, then the offline mark. The codes 65
// to 68 map to 69 to 72 in the same order, and 73 maps to 74. The loop keeps using one session, so
// raising these events must not destroy it on the spot.
TEST_F(SessionManagerEventsTest, ErrorsSixtyFiveToSixtyEightAndSeventyThreeAreReRaised) {
    const std::pair<int32_t, int32_t> mapping[] = {{kEventError65, kEventError69},
                                                   {kEventError66, kEventError70},
                                                   {kEventError67, kEventError71},
                                                   {kEventError68, kEventError72},
                                                   {kEventServiceError73, kEventServiceError74}};
    for (const auto& [raised, shown] : mapping) {
        ui.calls.clear();
        // Any record may carry them; the follow-up still names the service.
        MessageRecord record(kAol);
        record.code = raised;
        session->Raise(record);
        EXPECT_THAT(ui.calls, ElementsAre(Event(raised, kAol), Event(shown, kAol), Offline(kAol)))
            << raised;
    }
}

// The name in the contact list wins over the one in the event, so "ignored" is never shown. The id
// stands in when the sender is not in the list, or is there without a name.
TEST_F(SessionManagerEventsTest, MissedMessagesAreNamedFromTheContactList) {
    session->RaiseContact(kEventContactAdded, "pal", "Old Pal");
    session->RaiseContact(kEventContactAdded, "nameless");
    ui.calls.clear();
    session->RaiseContact(kEventMissedMessages, "pal", "ignored");
    session->RaiseContact(kEventMissedMessages, "stranger");
    session->RaiseContact(kEventMissedMessages, "nameless");
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventMissedMessages, kAol, "Old Pal"),
                                      Event(kEventMissedMessages, kAol, "stranger"),
                                      Event(kEventMissedMessages, kAol, "nameless")));
}

// The contact is known to ICQ alone but still names the AOL event, whose service stays AOL. The
// second clear removes the calls made by starting ICQ and adding the contact.
TEST_F(SessionManagerEventsTest, MissedMessagesFindAContactOfAnyService) {
    manager.Start(Complete(kIcq));
    Session(kIcq)->RaiseContact(kEventContactAdded, "12345", "Icq Friend");
    ui.calls.clear();
    session->RaiseContact(kEventMissedMessages, "12345");
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventMissedMessages, kAol, "Icq Friend")));
}

// Of the four events raised, the grant and the deny stop at the manager; the request and the
// unknown code pass in the order they were raised.
TEST_F(SessionManagerEventsTest, AuthorisationAnswersAreNotDispatchedEverythingElseIs) {
    session->RaiseContact(kEventAuthorisationGrant, "a");
    session->RaiseContact(kEventAuthorisationDeny, "a");
    session->RaiseContact(kEventAuthorisationRequest, "a");
    session->RaiseContact(999, "a");  // unknown codes reach the sink, which shows nothing
    EXPECT_THAT(ui.calls, ElementsAre(Event(kEventAuthorisationRequest, kAol), Event(999, kAol)));
}

}  // namespace
}  // namespace quillo::testing
