// What the manager makes of a session that ended on a fault its connection explained, of a
// sign-in that takes too long, and of a sign-off.
#include "core/model/connection_fault.h"
#include "core/session/disconnection_status.h"
#include "session_manager_fakes.h"

namespace quillo::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Long enough for the next tick of the 2000 ms interval.
constexpr int64_t kNextTick =
    SessionManager::kIntervalMs + int64_t{2} * platform::Timers::kSystemPeriodMs;

// Host, port and fingerprint are the same in every fault, so the expected texts can name
// chat.example:5222 and the trust test can recognise "AA:BB".
ConnectionFault Fault(FaultKind kind, FaultReason reason = FaultReason::kNone) {
    ConnectionFault fault;
    fault.kind = kind;
    fault.reason = reason;
    fault.host = "chat.example";
    fault.port = 5222;
    fault.fingerprint = "AA:BB";
    return fault;
}

struct FaultCase {
    const char* name;
    ConnectionFault fault;
    int32_t session_status;  // what the session itself decided
    ImEvent event;
    const char* text;
    bool restarted;
};

class FaultTable : public SessionManagerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTable, TellsTheTrueReasonAndRetriesOnlyWhatCanSucceed) {
    const FaultCase& c = GetParam();
    manager.Start(Complete(kJabber, 3));
    Session(kJabber)->NoteFault(c.fault);
    Session(kJabber)->SetDisconnectionStatus(c.session_status);
    RunFor(kNextTick);
    EXPECT_THAT(ui.WithoutLog(), Contains(Event(c.event, kJabber, c.text)));
    EXPECT_FALSE(ui.Saw(ImEvent::ConnectionLost));
    EXPECT_FALSE(ui.Saw(ImEvent::ServiceFailed));
    EXPECT_EQ(created[kJabber], c.restarted ? 2 : 1);
    EXPECT_EQ(manager.IsRunning(kJabber), c.restarted);
    if (c.restarted) {
        EXPECT_EQ(manager.Account(kJabber)->attempts_left, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTable,
    ::testing::Values(
        FaultCase{"Refused", Fault(FaultKind::kCouldNotConnect, FaultReason::kRefused),
                  kDisconnectReconnect, ImEvent::CouldNotConnect,
                  "could not connect to chat.example:5222 (connection refused)", false},
        FaultCase{"UnknownHost", Fault(FaultKind::kCouldNotConnect, FaultReason::kUnknownHost),
                  kDisconnectReconnect, ImEvent::CouldNotConnect,
                  "could not connect to chat.example:5222 (unknown host)", false},
        FaultCase{"ConnectTimedOut", Fault(FaultKind::kConnectTimedOut), kDisconnectReconnect,
                  ImEvent::StepTimedOut, "connecting to chat.example:5222 timed out", true},
        FaultCase{"TlsTimedOut", Fault(FaultKind::kTlsTimedOut), kDisconnectReconnect,
                  ImEvent::StepTimedOut, "the TLS handshake with chat.example:5222 timed out",
                  true},
        // A session that gave up on the handshake is retried all the same: the server dropped it.
        FaultCase{"TlsDropped", Fault(FaultKind::kTlsDropped), kDisconnectFailed,
                  ImEvent::TlsDropped,
                  "chat.example:5222 closed the connection during the TLS handshake", true},
        FaultCase{"Expired", Fault(FaultKind::kCertificate, FaultReason::kExpired),
                  kDisconnectReconnect, ImEvent::CertificateRejected,
                  "the certificate of chat.example was rejected (expired)", false},
        FaultCase{"UntrustedIssuer", Fault(FaultKind::kCertificate, FaultReason::kUntrustedIssuer),
                  kDisconnectReconnect, ImEvent::CertificateRejected,
                  "the certificate of chat.example was rejected (untrusted issuer)", false}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

struct SendLossCase {
    const char* name;
    FaultKind kind;
    int64_t limit;
    const char* line;
};

class SendLossTable : public SessionManagerTest,
                      public ::testing::WithParamInterface<SendLossCase> {};

// A connection lost while sending is a lost connection like any other (reconnected within the
// attempts, no fault event for the user); only its log line says what gave out.
TEST_P(SendLossTable, TheLogLineNamesTheCauseAndTheLossIsRetried) {
    const SendLossCase& c = GetParam();
    manager.Start(Complete(kJabber, 3));
    ui.calls.clear();
    ConnectionFault fault = Fault(c.kind);
    fault.limit = c.limit;
    Session(kJabber)->NoteFault(fault);
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    EXPECT_THAT(ui.LogLines(), ElementsAre(c.line));
    RunFor(kNextTick);
    for (ImEvent code : {ImEvent::CouldNotConnect, ImEvent::StepTimedOut, ImEvent::TlsDropped,
                         ImEvent::CertificateRejected, ImEvent::ServiceFailed})
        EXPECT_FALSE(ui.Saw(code)) << EventNumber(code);
    EXPECT_EQ(created[kJabber], 2);
    EXPECT_TRUE(manager.IsRunning(kJabber));
    EXPECT_EQ(manager.Account(kJabber)->attempts_left, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, SendLossTable,
    ::testing::Values(
        SendLossCase{"QueueFull", FaultKind::kSendQueueFull, 4 << 20,
                     "Jabber: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT (send queue to "
                     "chat.example:5222 full at 4194304 bytes)"},
        SendLossCase{"Stalled", FaultKind::kSendStalled, 5000,
                     "Jabber: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT (sending to "
                     "chat.example:5222 stalled for 5 s)"},
        SendLossCase{"StalledBriefly", FaultKind::kSendStalled, 50,
                     "Jabber: DISCONNECTION_STATUS_DISCONNECT_AND_RECONECT (sending to "
                     "chat.example:5222 stalled for 50 ms)"}),
    [](const ::testing::TestParamInfo<SendLossCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(SessionManagerTest, OnlyAnUnknownIssuerIsOfferedForTrust) {
    for (FaultReason reason :
         {FaultReason::kUntrustedIssuer, FaultReason::kSelfSigned, FaultReason::kExpired,
          FaultReason::kOtherHost, FaultReason::kWeakKey}) {
        manager.Start(Complete(kGoogleTalk));
        Session(kGoogleTalk)->NoteFault(Fault(FaultKind::kCertificate, reason));
        Session(kGoogleTalk)->SetDisconnectionStatus(kDisconnectReconnect);
        RunFor(kNextTick);
        const ConnectionFault* offered = manager.OfferedCertificate(kGoogleTalk);
        // The two reasons that may be trusted come first in the list. A null for the expired
        // certificate after them therefore also shows that an earlier offer does not linger into
        // the next start.
        const bool trustable =
            reason == FaultReason::kUntrustedIssuer || reason == FaultReason::kSelfSigned;
        ASSERT_EQ(offered != nullptr, trustable) << static_cast<int>(reason);
        if (offered != nullptr) {
            EXPECT_EQ(offered->fingerprint.ToStd(), "AA:BB");
        }
    }
    // A new start forgets the offer.
    manager.Start(Complete(kGoogleTalk));
    EXPECT_EQ(manager.OfferedCertificate(kGoogleTalk), nullptr);
}

TEST_F(SessionManagerTest, AServerThatWentAwayAfterASignInIsRetried) {
    StartSignedIn(kJabber);
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    RunFor(kNextTick);
    ASSERT_EQ(created[kJabber], 2);
    // The reconnection finds the port closed: retried, not given up, since it worked before.
    Session(kJabber)->NoteFault(Fault(FaultKind::kCouldNotConnect, FaultReason::kRefused));
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    RunFor(kNextTick);
    EXPECT_TRUE(ui.Saw(ImEvent::CouldNotConnect));
    EXPECT_EQ(created[kJabber], 3);
    // A new start by the user forgets the earlier sign-in.
    manager.Start(Complete(kJabber));
    Session(kJabber)->NoteFault(Fault(FaultKind::kCouldNotConnect, FaultReason::kRefused));
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    RunFor(kNextTick);
    EXPECT_EQ(created[kJabber], 4);
    EXPECT_FALSE(manager.IsRunning(kJabber));
}

TEST_F(SessionManagerTest, AFaultAfterTheSessionHadEndedIsNotItsCause) {
    manager.Start(Complete(kJabber));
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    Session(kJabber)->NoteFault(Fault(FaultKind::kCouldNotConnect, FaultReason::kRefused));
    RunFor(kNextTick);
    EXPECT_FALSE(ui.Saw(ImEvent::CouldNotConnect));
    EXPECT_EQ(created[kJabber], 2);
}

TEST_F(SessionManagerTest, ASignInPastItsDeadlineIsALostConnection) {
    settings.values["Signin_deadline"] = "5";
    manager.Start(Complete(kJabber, 3));
    StartSignedIn(kMsn);
    RunFor(4000);
    EXPECT_FALSE(ui.Saw(ImEvent::StepTimedOut));
    RunFor(2 * kNextTick);
    EXPECT_THAT(ui.WithoutLog(),
                Contains(Event(ImEvent::StepTimedOut, kJabber, "signing in at host:1 timed out")));
    EXPECT_EQ(created[kJabber], 2);
    // The signed-in service is left alone.
    EXPECT_EQ(created[kMsn], 1);
    EXPECT_TRUE(manager.IsRunning(kMsn));
}

TEST_F(SessionManagerTest, TheDefaultSignInDeadlineIsAMinute) {
    manager.Start(Complete(kYahoo));
    // Stops 2200 ms short of the deadline, with the first session still in place. The next run of
    // 6600 ms ends 4400 ms past it, enough for an interval tick to notice.
    RunFor(SessionManager::kDefaultSignInDeadlineMs - kNextTick);
    EXPECT_EQ(created[kYahoo], 1);
    RunFor(3 * kNextTick);
    EXPECT_EQ(created[kYahoo], 2);
}

// The goodbye comes before the session is destroyed. MSN never raised its signed-in event, so it
// is destroyed without one.
TEST_F(SessionManagerTest, StopSaysGoodbyeOnlyOnASignedInConnection) {
    StartSignedIn(kJabber);
    manager.Start(Complete(kMsn));  // still signing in
    log.clear();
    manager.Stop(kJabber);
    manager.Stop(kMsn);
    EXPECT_THAT(log, ElementsAre("5:goodbye", "5:destroy", "3:destroy"));
}

// Jabber starts first, yet ICQ leads in both rounds: the manager goes by service number, 1 before
// 5, and finishes the goodbyes before it destroys a session.
TEST_F(SessionManagerTest, StopAllSaysEveryGoodbyeBeforeStoppingAny) {
    StartSignedIn(kJabber);
    StartSignedIn(kIcq);
    log.clear();
    manager.StopAll();
    EXPECT_THAT(log, ElementsAre("1:goodbye", "5:goodbye", "1:destroy", "5:destroy"));
    EXPECT_FALSE(manager.IsRunning(kJabber));
}

// The service had signed in, so by that alone it would get a goodbye. The session has already
// ended, though, and replacing it must not try to send one.
TEST_F(SessionManagerTest, ALostConnectionGetsNoGoodbyeWhenItIsReplaced) {
    StartSignedIn(kJabber);
    Session(kJabber)->SetDisconnectionStatus(kDisconnectReconnect);
    log.clear();
    RunFor(kNextTick);
    EXPECT_THAT(log, Not(Contains("5:goodbye")));
    EXPECT_EQ(created[kJabber], 2);
}

TEST_F(SessionManagerTest, EverySignedInServiceSaysGoodbyeBeforeAnyIsDestroyedAtTheEnd) {
    {
        SessionManager other(settings, timers);
        for (int32_t service : {kIcq, kJabber, kYahoo}) {
            other.RegisterFactory(
                service, [this](SessionHost& host, AccountRecord& account, SettingsAccess&) {
                    auto session = std::make_unique<FakeSession>(host, account, log, live);
                    sessions[account.protocol] = session.get();
                    return session;
                });
            other.Start(Complete(service));
        }
        sessions[kIcq]->RaiseContact(ImEvent::SignedIn, "");
        sessions[kJabber]->RaiseContact(ImEvent::SignedIn, "");
        log.clear();
    }
    EXPECT_THAT(log, ElementsAre("1:goodbye", "5:goodbye", "1:destroy", "4:destroy", "5:destroy"));
}

}  // namespace
}  // namespace quillo::testing
