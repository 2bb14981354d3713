// What the manager adds when it hands the sessions' events to the user interface.
#include <gtest/gtest.h>

#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks the exact sequence of calls the user interface receives when a session raises an event.
// Each test raises records on the Aol fake, the manager handles them, and RecordingUi appends what
// it is told to ui.calls. Comparing with ElementsAre pins the order and also rules out extra
// calls. SetUp clears the calls after starting the service, so a test sees only what its own
// events cause.
class SessionManagerEventsTest : public SessionManagerTest {
  protected:
    void SetUp() override {
        manager.Start(Complete(kAol));
        session = Session(kAol);
        ui.calls.clear();
    }
    FakeSession* session = nullptr;
};

TEST_F(SessionManagerEventsTest, EventsBeforeTheSinkIsSetAreDropped) {
    manager.SetUi(nullptr);
    session->RaiseContact(ImEvent::ContactStatus, "a");
    MessageRecord message(kAol);
    message.code = ImEvent::Message;
    message.SetText("hi");
    session->Raise(message);
    // Setting the sink does not replay the two earlier events. Dropped events are lost, not
    // queued.
    manager.SetUi(&ui);
    EXPECT_THAT(ui.calls, IsEmpty());
    session->RaiseContact(ImEvent::ContactStatus, "a");
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::ContactStatus, kAol)));
}

TEST_F(SessionManagerEventsTest, IncomingMessagesGetTheArrivalTime) {
    // The minute is the sixth value, 3, and it is the only part of the time that RecordingUi
    // notes. The message is raised without a time, so the 3 can only come from this clock.
    clock.SetLocalTime(platform::LocalTime{2026, 12, 2, 22, 14, 3, 0, 0});
    ContactRecord from(kAol);
    from.id = "pal";
    MessageRecord message(from);
    message.code = ImEvent::Message;
    message.SetText("hello");
    session->Raise(message);
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::Message, kAol, "hello")));
    EXPECT_THAT(ui.message_minutes, ElementsAre(3));
}

TEST_F(SessionManagerEventsTest, LostForGoodMarksOfflineRefreshesThenReportsTheLostConnection) {
    ContactRecord lost(kAol);
    lost.code = ImEvent::ReconnectsExhausted;
    session->Raise(lost);
    // The original event is passed on first, and ConnectionLost comes only after the service is
    // marked offline and the list refreshed.
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::ReconnectsExhausted, kAol), Offline(kAol),
                                      Refresh(), Event(ImEvent::ConnectionLost, kAol)));
}

TEST_F(SessionManagerEventsTest, RefusedLoginWhileOfflineIsReportedAsRefusedThenOffline) {
    // The name "me" must be carried over into the follow-up LoginRefused. Here the follow-up comes
    // before the offline call, the reverse of the lost connection above, and there is no refresh.
    session->RaiseContact(ImEvent::LoginRefusedOffline, "", "me");
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::LoginRefusedOffline, kAol, "me"),
                                      Event(ImEvent::LoginRefused, kAol, "me"), Offline(kAol)));
}

TEST_F(SessionManagerEventsTest, SignOffMarksTheServiceOffline) {
    session->RaiseContact(ImEvent::ServiceOffline, "");
    // A plain sign-off gets no follow-up event and no list refresh.
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::ServiceOffline, kAol), Offline(kAol)));
}

TEST_F(SessionManagerEventsTest, SignInRefusalsAndServiceTroubleAreReRaisedAsReported) {
    const std::pair<ImEvent, ImEvent> mapping[] = {
        {ImEvent::SignedInElsewhere, ImEvent::SignedInElsewhereReported},
        {ImEvent::ServerBusy, ImEvent::ServerBusyReported},
        {ImEvent::TooManyLogins, ImEvent::TooManyLoginsReported},
        {ImEvent::RequestRejected, ImEvent::RequestRejectedReported},
        {ImEvent::ServiceTrouble, ImEvent::ServiceTroubleReported}};
    for (const auto& [raised, shown] : mapping) {
        // The same session is used for all five codes, so the calls of the previous round must go
        // before the exact comparison.
        ui.calls.clear();
        // Any record may carry them; the follow-up still names the service.
        MessageRecord record(kAol);
        record.code = raised;
        session->Raise(record);
        EXPECT_THAT(ui.calls, ElementsAre(Event(raised, kAol), Event(shown, kAol), Offline(kAol)))
            << EventNumber(raised);
    }
}

TEST_F(SessionManagerEventsTest, MissedMessagesAreNamedFromTheContactList) {
    session->RaiseContact(ImEvent::ContactAdded, "pal", "Old Pal");
    session->RaiseContact(ImEvent::ContactAdded, "nameless");
    ui.calls.clear();
    // The name in the event gives way to the one in the contact list, so "ignored" becomes "Old
    // Pal". Where the list has no entry, or an entry with an empty name, the id is shown instead.
    session->RaiseContact(ImEvent::MissedMessages, "pal", "ignored");
    session->RaiseContact(ImEvent::MissedMessages, "stranger");
    session->RaiseContact(ImEvent::MissedMessages, "nameless");
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::MissedMessages, kAol, "Old Pal"),
                                      Event(ImEvent::MissedMessages, kAol, "stranger"),
                                      Event(ImEvent::MissedMessages, kAol, "nameless")));
}

TEST_F(SessionManagerEventsTest, MissedMessagesFindAContactOfAnyService) {
    manager.Start(Complete(kIcq));
    Session(kIcq)->RaiseContact(ImEvent::ContactAdded, "12345", "Icq Friend");
    ui.calls.clear();
    // The Aol session reports an id that only Icq has in the list. The name comes from the Icq
    // entry, while the event keeps kAol as its service.
    session->RaiseContact(ImEvent::MissedMessages, "12345");
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::MissedMessages, kAol, "Icq Friend")));
}

TEST_F(SessionManagerEventsTest, AuthorisationAnswersAreNotDispatchedEverythingElseIs) {
    // Grant and deny stop at the manager, while the request goes through, so four raised events
    // leave two calls.
    session->RaiseContact(ImEvent::AuthorisationGrant, "a");
    session->RaiseContact(ImEvent::AuthorisationDeny, "a");
    session->RaiseContact(ImEvent::AuthorisationRequest, "a");
    session->RaiseContact(static_cast<ImEvent>(999),
                          "a");  // unknown codes reach the sink, which shows nothing
    EXPECT_THAT(ui.calls, ElementsAre(Event(ImEvent::AuthorisationRequest, kAol),
                                      Event(static_cast<ImEvent>(999), kAol)));
}

}  // namespace
}  // namespace quillo::testing
