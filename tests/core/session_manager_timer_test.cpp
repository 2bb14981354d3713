// The manager's interval timer: ended sessions, reconnection within the budget, the disconnection
// note and its log lines, keep-alive cycles.
#include <gtest/gtest.h>

#include "tests/core/session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// After an arming at a period boundary the handler runs one period after the interval is over.
constexpr int64_t kUntilNormalTick =
    SessionManager::kIntervalMs + platform::Timers::kSystemPeriodMs;
// The same wait for the shorter interval that applies once a session has ended. Tests that check
// the moment of the tick run this long less one period, look, and then run the last period.
constexpr int64_t kUntilShortTick =
    SessionManager::kIntervalAfterEndMs + platform::Timers::kSystemPeriodMs;

TEST_F(SessionManagerTest, ElevenLossesWithTenAttemptsAreRetriedTenTimesThenReported) {
    manager.Start(Complete(kMsn, /*attempts=*/10));
    for (int loss = 1; loss <= 11; ++loss) {
        ASSERT_NE(Session(kMsn), nullptr) << "loss " << loss;
        ui.calls.clear();
        Session(kMsn)->SetDisconnectionStatus(kDisconnectReconnect);
        RunFor(kUntilNormalTick - platform::Timers::kSystemPeriodMs);
        EXPECT_NE(Session(kMsn), nullptr) << "not before the tick, loss " << loss;
        RunFor(platform::Timers::kSystemPeriodMs);
        if (loss <= 10) {
            EXPECT_EQ(manager.Account(kMsn)->attempts_left, 10 - loss);
            EXPECT_THAT(ui.WithoutLog(), ElementsAre(Event(ImEvent::ServiceOffline, kMsn),
                                                     Offline(kMsn), Starting(kMsn)));
        }
    }
    EXPECT_EQ(created[kMsn], 11);
    EXPECT_FALSE(manager.IsRunning(kMsn));
    EXPECT_EQ(manager.Account(kMsn), nullptr);
    EXPECT_THAT(ui.WithoutLog(),
                ElementsAre(Event(ImEvent::ServiceOffline, kMsn), Offline(kMsn),
                            Event(ImEvent::ReconnectsExhausted, kMsn), Offline(kMsn), Refresh(),
                            Event(ImEvent::ConnectionLost, kMsn)));
    EXPECT_TRUE(live.empty());
}

TEST_F(SessionManagerTest, ReconnectionReusesTheKeptCopyAndSavesIt) {
    manager.Start(Complete(kMsn, 3));
    // An MSN referral changes the copy at run time; the restart keeps it.
    Session(kMsn)->MutableAccount().host = "referred";
    // The address is kept to show that the restart works on the same record, not on an equal one;
    // a fresh copy from the settings would lose the changed host.
    const AccountRecord* copy = manager.Account(kMsn);
    // Forgets earlier saves, so that the one found below must come from the reconnection.
    settings.saved.clear();
    Session(kMsn)->SetDisconnectionStatus(kDisconnectReconnect);
    RunFor(kUntilNormalTick);
    ASSERT_NE(Session(kMsn), nullptr);
    EXPECT_EQ(manager.Account(kMsn), copy);
    EXPECT_EQ(&Session(kMsn)->Account(), copy);
    EXPECT_EQ(Session(kMsn)->Account().host.ToStd(), "referred");
    EXPECT_EQ(Session(kMsn)->Account().attempts_left, 2);
    ASSERT_EQ(settings.saved.size(), 1u);
    // The saved record already has the reduced budget: 3 attempts less the one just used.
    EXPECT_EQ(settings.saved[0].attempts_left, 2);
}

TEST_F(SessionManagerTest, ZeroAttemptsReportsTheFirstLossAtOnce) {
    manager.Start(Complete(kJabber, 0));
    ui.calls.clear();
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    RunFor(kUntilNormalTick);
    EXPECT_EQ(created[kJabber], 1);
    EXPECT_TRUE(ui.Saw(ImEvent::ReconnectsExhausted));
    EXPECT_TRUE(ui.Saw(ImEvent::ConnectionLost));
}

struct EndCase {
    int32_t status;
    ImEvent reported;  // the event raised after the stop, if any
};

// GoogleTest finds this by argument-dependent lookup and prints the status in place of raw bytes,
// so it has to stay in the namespace of EndCase.
void PrintTo(const EndCase& c, std::ostream* out) { *out << "status " << c.status; }

class SessionEndTest : public SessionManagerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SessionEndTest, IsStoppedAtTheShortTickAndReported) {
    manager.Start(Complete(kYahoo));
    ui.calls.clear();
    Session(kYahoo)->SetDisconnectionStatus(GetParam().status);
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalAfterEndMs);
    RunFor(kUntilShortTick - platform::Timers::kSystemPeriodMs);
    EXPECT_TRUE(manager.IsRunning(kYahoo));
    RunFor(platform::Timers::kSystemPeriodMs);
    EXPECT_FALSE(manager.IsRunning(kYahoo));
    EXPECT_EQ(manager.Account(kYahoo), nullptr);
    std::vector<UiCall> expected = {Event(ImEvent::ServiceOffline, kYahoo), Offline(kYahoo)};
    if (GetParam().reported != ImEvent::None)
        expected.push_back(Event(GetParam().reported, kYahoo));
    EXPECT_EQ(ui.WithoutLog(), expected);
    EXPECT_EQ(created[kYahoo], 1);
}

INSTANTIATE_TEST_SUITE_P(Statuses, SessionEndTest,
                         ::testing::Values(EndCase{kDisconnectEnded, ImEvent::None},
                                           EndCase{kDisconnectLoginRefused, ImEvent::LoginRefused},
                                           EndCase{kDisconnectFailed, ImEvent::ServiceFailed}));

TEST_F(SessionManagerTest, DisconnectionNoteWritesTheLogLines) {
    struct Line {
        int32_t service;
        int32_t status;
        const char* text;
    };
    // The texts are compared letter by letter, and the prefix belongs to the pair of service and
    // status, not to the service alone. Keep them exactly as the manager writes them.
    const Line lines[] = {
        {kMsn, kDisconnectReconnect, "MSN: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT"},
        {kYahoo, kDisconnectLoginRefused, "YAHOO: DISCONNECTION_STATUS_AUTHORIZATION_FAILED"},
        {kYahoo, kDisconnectEnded, "Yahoo: DISCONNECTION_STATUS_DISCONNECT"},
        {kIcq, kDisconnectLoginRefused, "ICQ: DISCONNECTION_STATUS_AUTHORIZATION_FAILED"},
        {kAol, kDisconnectReconnect, "AOL: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT"},
        {kJabber, kDisconnectEnded, "Jabber: DISCONNECTION_STATUS_DISCONNECT"},
        {kGoogleTalk, kDisconnectReconnect, "Googlr: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT"},
        {kGoogleTalk, kDisconnectLoginRefused, "Google: DISCONNECTION_STATUS_AUTHORIZATION_FAILED"},
    };
    for (const Line& line : lines) {
        manager.Start(Complete(line.service));
        ui.calls.clear();
        Session(line.service)->SetDisconnectionStatus(line.status);
        EXPECT_THAT(ui.LogLines(), ElementsAre(line.text));
        // The log line is the last call recorded and carries the number of the service it is
        // about.
        EXPECT_EQ(ui.calls.back().service, line.service);
        // A note goes over all services with an ended session, so one left running here would add
        // its line to the next pass. The stop also lets Yahoo and Google Talk be started again for
        // their other statuses.
        manager.Stop(line.service);
    }
    manager.Start(Complete(kAol));
    ui.calls.clear();
    Session(kAol)->SetDisconnectionStatus(kDisconnectFailed);  // no text for a failure
    EXPECT_THAT(ui.LogLines(), IsEmpty());
}

TEST_F(SessionManagerTest, TheLastServiceVisitedDecidesTheInterval) {
    // Visit order MSN, Yahoo, ICQ, AOL, Jabber, Google Talk.
    for (int32_t service : {kMsn, kJabber, kIcq}) manager.Start(Complete(service));
    Session(kJabber)->SetDisconnectionStatus(kDisconnectEnded);
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalAfterEndMs);
    // The note visits MSN (reconnect, 2000) before Jabber (ended, 200): Jabber decides.
    Session(kMsn)->SetDisconnectionStatus(kDisconnectReconnect);
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalAfterEndMs);
    // Jabber appears twice because the second note visits it again: its session has ended but is
    // not stopped before the tick.
    EXPECT_THAT(ui.LogLines(), ElementsAre("Jabber: DISCONNECTION_STATUS_DISCONNECT",
                                           "MSN: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT",
                                           "Jabber: DISCONNECTION_STATUS_DISCONNECT"));
    // MSN is handled at this short tick as well, although its own loss asked for the longer
    // interval; there is one timer for all services.
    RunFor(kUntilShortTick);
    EXPECT_FALSE(manager.IsRunning(kJabber));
    EXPECT_EQ(created[kMsn], 2);  // reconnected in the same tick
    EXPECT_TRUE(manager.IsRunning(kIcq));
    // Nothing set the interval since: it stays that of the last one visited.
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalAfterEndMs);

    Session(kIcq)->SetDisconnectionStatus(kDisconnectEnded);
    Session(kMsn)->SetDisconnectionStatus(kDisconnectReconnect);  // ICQ is visited after MSN
    // MSN's status was set last, but the order of visits counts, not the order of the calls: MSN
    // sets 2000, then ICQ sets 200.
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalAfterEndMs);
}

TEST_F(SessionManagerTest, TwoServicesEndingInOneTickAreBothStoppedInIt) {
    for (int32_t service : {kAol, kGoogleTalk}) manager.Start(Complete(service));
    Session(kGoogleTalk)->SetDisconnectionStatus(kDisconnectEnded);
    Session(kAol)->SetDisconnectionStatus(kDisconnectReconnect);
    // Google Talk is visited last: its short interval holds.
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalAfterEndMs);
    ui.calls.clear();
    RunFor(kUntilShortTick);
    EXPECT_FALSE(manager.IsRunning(kGoogleTalk));
    EXPECT_EQ(created[kAol], 2);
    EXPECT_THAT(ui.WithoutLog(),
                ElementsAre(Event(ImEvent::ServiceOffline, kAol), Offline(kAol), Starting(kAol),
                            Event(ImEvent::ServiceOffline, kGoogleTalk), Offline(kGoogleTalk)));
}

TEST_F(SessionManagerTest, ANoteWithoutEndedSessionLeavesTheTimerRunning) {
    manager.Start(Complete(kMsn));
    // Called directly, with no session in a disconnection status: no visited service changes the
    // interval, so the timer must keep the normal one.
    manager.DisconnectionNoted();
    EXPECT_TRUE(manager.Timer()->Running());
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalMs);
}

TEST_F(SessionManagerTest, AolLoginRefusalWaitsWhileARelogIsPending) {
    manager.Start(Complete(kAol));
    Session(kAol)->relog_pending = true;
    Session(kAol)->SetDisconnectionStatus(kDisconnectLoginRefused);
    log.clear();
    RunFor(kUntilShortTick + 3 * platform::Timers::kSystemPeriodMs);
    EXPECT_TRUE(manager.IsRunning(kAol));
    EXPECT_THAT(log, IsEmpty());  // and no keep-alive either: the status is not 0
    Session(kAol)->relog_pending = false;
    RunFor(kUntilShortTick);
    EXPECT_FALSE(manager.IsRunning(kAol));
    EXPECT_TRUE(ui.Saw(ImEvent::LoginRefused));
}

TEST_F(SessionManagerTest, PendingAolRelogGetsAKeepAliveEveryTick) {
    for (int32_t service : {kAol, kIcq}) manager.Start(Complete(service));
    Session(kAol)->relog_pending = true;
    Session(kIcq)->relog_pending = true;  // only AOL is asked
    log.clear();
    RunFor(2 * kUntilNormalTick);
    // Two ticks give two entries, far below the thirty that make a cycle, so these do not come
    // from the keep-alive clock. ICQ (1) has its flag set too and gets none.
    EXPECT_THAT(log, ElementsAre("2:keepalive", "2:keepalive"));
}

TEST_F(SessionManagerTest, KeepAliveCyclesComeEveryThirtyTicks) {
    for (int32_t service = kFirstService; service <= kLastService; ++service)
        StartSignedIn(service);
    // Drops the entries of the starts, so that an empty log below means that no keep-alive was
    // sent.
    log.clear();
    // 30 ticks make one cycle; the first cycle is odd, so nothing is sent.
    RunFor(29 * kUntilNormalTick);
    // The 29th tick must not complete the cycle; the single tick that follows does.
    EXPECT_THAT(log, IsEmpty());
    EXPECT_EQ(manager.CycleCount(), 0);
    RunFor(kUntilNormalTick);
    EXPECT_EQ(manager.CycleCount(), 1);
    EXPECT_THAT(log, IsEmpty());
    RunFor(30 * kUntilNormalTick);
    EXPECT_EQ(manager.CycleCount(), 2);
    // Cycle 2 reaches ICQ (1), AOL (2), Jabber (5) and Google Talk (6). MSN (3) and Yahoo (4) are
    // left out until cycle 6.
    EXPECT_THAT(log, ElementsAre("1:keepalive", "2:keepalive", "5:keepalive", "6:keepalive"));
    log.clear();
    // Runs cycles 3 to 6. The odd ones send nothing, so the ten entries below are the four of
    // cycle 4 followed by the six of cycle 6.
    RunFor(4 * 30 * kUntilNormalTick);
    EXPECT_EQ(manager.CycleCount(), 6);
    // Cycle 4: ICQ, AOL, Jabber and Google Talk; cycle 6: all six.
    EXPECT_THAT(log, ElementsAre("1:keepalive", "2:keepalive", "5:keepalive", "6:keepalive",
                                 "1:keepalive", "2:keepalive", "3:keepalive", "4:keepalive",
                                 "5:keepalive", "6:keepalive"));
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalMs);
}

TEST_F(SessionManagerTest, TheKeepAliveClockCountsShortTicksToo) {
    manager.Start(Complete(kIcq));
    manager.Start(Complete(kMsn));
    // An ended MSN session leaves the timer at 200 ms until the clock re-arms it with 2000.
    Session(kMsn)->SetDisconnectionStatus(kDisconnectEnded);
    // The first of these ticks stops MSN, and the interval stays short for ICQ, which is still
    // running. The clock counts ticks and not elapsed time, so thirty short ones complete a cycle.
    RunFor(30 * kUntilShortTick);
    EXPECT_EQ(manager.CycleCount(), 1);
    EXPECT_EQ(manager.Timer()->Interval(), SessionManager::kIntervalMs);
}

TEST_F(SessionManagerTest, EachManagerHasItsOwnKeepAliveClock) {
    MemorySettings other_settings;
    // Shares the timers with the fixture's manager but not the count. A common counter would see
    // 60 ticks in this run and reach 2 where each manager must show 1.
    SessionManager other(other_settings, timers);
    other.Start(Complete(kIcq));  // no factory: only its timer runs
    manager.Start(Complete(kIcq));
    RunFor(30 * kUntilNormalTick);
    EXPECT_EQ(manager.CycleCount(), 1);
    EXPECT_EQ(other.CycleCount(), 1);
}

// A session whose own callback leads to a stop must survive until its call has returned.
class StoppingUi final : public UiEventSink {
  public:
    explicit StoppingUi(SessionManager& manager) : manager_(manager) {}
    void OnEvent(const Record& r) override {
        if (r.code == ImEvent::ContactStatus) manager_.Stop(r.protocol);
    }
    void OnServiceOffline(int32_t) override {}
    void OnListRefresh() override {}
    void OnServiceStarting(const AccountRecord&) override {}

  private:
    SessionManager& manager_;
};

TEST_F(SessionManagerTest, ASessionStoppedFromItsOwnCallbackIsDestroyedAtTheNextTick) {
    StoppingUi stopping(manager);
    manager.SetUi(&stopping);
    manager.Start(Complete(kMsn));
    FakeSession* session = Session(kMsn);
    session->RaiseContact(ImEvent::ContactStatus, "x");
    EXPECT_FALSE(manager.IsRunning(kMsn));
    EXPECT_EQ(live.count(session), 1u);  // still alive: its call is on the stack
    EXPECT_EQ(session->Account().login.ToStd(), "login");
    RunFor(kUntilNormalTick);
    EXPECT_EQ(live.count(session), 0u);
}

}  // namespace
}  // namespace quillo::testing
