// What the window says about connection faults, and the question of trust for a certificate
// without a known issuer: asked only after the report has returned, and kept only on Yes.
#include <gmock/gmock.h>

#include <QCoreApplication>

#include "core/model/fault_record.h"
#include "core/session/disconnection_status.h"
#include "lang/resource_ids.h"
#include "net/tls/certificate_check.h"
#include "storage/trusted_certificates.h"
#include "tests/ui/ui_fixture.h"

namespace quillo::testing {
namespace {

using platform::MessageAnswer;
using platform::MessageButtons;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

const char kPrint[] =
    "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF:00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:"
    "FF";

// Kind and reason pick the wording and the reaction; the rest is fixed so that the tests can look
// for it in the texts. Host and fingerprint together are what a Yes stores.
ConnectionFault Fault(FaultKind kind, FaultReason reason) {
    ConnectionFault fault;
    fault.kind = kind;
    fault.reason = reason;
    fault.host = "chat.example";
    fault.port = 5223;
    fault.fingerprint = kPrint;
    fault.not_before = "2026-01-01 00:00:00 UTC";
    fault.not_after = "2027-01-01 00:00:00 UTC";
    return fault;
}

// Every start of the session ends at once on the fault it is given.
class FaultySession final : public ImSession {
  public:
    FaultySession(SessionHost& host, AccountRecord& account, const ConnectionFault& fault,
                  int& starts)
        : ImSession(host, account), fault_(fault), starts_(starts) {}
    void Connect() override {
        ++starts_;
        // The fault is noted before the status changes, so the cause is on record once the session
        // counts as disconnected.
        NoteFault(fault_);
        // The session asks for a reconnection whatever the fault, so a count of one start shows
        // that the fault itself ruled out the retry.
        SetDisconnectionStatus(kDisconnectReconnect);
    }
    void SetStatusWithText(int32_t, StrView8) override {}
    void SetStatus(int32_t) override {}
    SendResult SendMessage(const MessageRecord&) override { return SendResult::kSent; }

  private:
    const ConnectionFault fault_;
    int& starts_;
};

class ConnectionFaultMessagesTest : public UiFixture {
  protected:
    void SetUp() override {
        // Set before the base SetUp so that the hook is in place while the fixture builds the
        // application. The inner lambda reads fault_ when a session is made, which lets a test set
        // it after SetUp.
        sessions_ = [this](SessionManager& manager) {
            manager.RegisterFactory(
                kGoogleTalk, [this](SessionHost& host, AccountRecord& account, SettingsAccess&) {
                    return std::make_unique<FaultySession>(host, account, fault_, starts_);
                });
        };
        UiFixture::SetUp();
        CompleteAccounts({kGoogleTalk});
    }
    // The trust is held outside the application object, so without this a Yes in one test would
    // still count for chat.example in the next.
    void TearDown() override { net::ForgetTrustedCertificates(); }

    // Starts Google Talk and runs the manager's timer past its next tick.
    void StartAndTick() {
        app_->Manager().Start(app_->Settings().LoadAccount(kGoogleTalk));
        for (int i = 0; i < 25; ++i) {
            // The clock moves before the tick, so that the timers find the period elapsed. No Qt
            // events are run here, which leaves a posted question waiting.
            clock_.Advance(platform::Timers::kSystemPeriodMs);
            loop_.timers().Tick();
        }
    }

    ConnectionFault fault_;
    int starts_ = 0;
};

TEST_F(ConnectionFaultMessagesTest, ACertificateWithoutAKnownIssuerIsAskedAboutAfterTheReport) {
    fault_ = Fault(FaultKind::kCertificate, FaultReason::kSelfSigned);
    presenter_.answer = MessageAnswer::kNo;
    StartAndTick();
    // The fault has been reported by now, but the question is still in the Qt queue; processEvents
    // below brings it up.
    EXPECT_THAT(presenter_.ShownSoFar(), IsEmpty()) << "no box inside the report";
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_EQ(presenter_.Shown()[0].buttons, MessageButtons::kYesNo);
    const QString question = presenter_.Shown()[0].text;
    EXPECT_THAT(question.toStdString(), HasSubstr(kPrint));
    EXPECT_THAT(question.toStdString(), HasSubstr("2027-01-01 00:00:00 UTC"));
    EXPECT_THAT(question.toStdString(), HasSubstr("Trust this certificate for chat.example?"));
    // No: nothing is kept, nothing starts again.
    EXPECT_THAT(LoadTrustedCertificates(folder_.root(), kGoogleTalk), IsEmpty());
    EXPECT_FALSE(net::IsCertificateTrusted("chat.example", kPrint));
    EXPECT_EQ(starts_, 1);
}

TEST_F(ConnectionFaultMessagesTest, YesKeepsTheCertificateForTheAccountAndStartsAgain) {
    fault_ = Fault(FaultKind::kCertificate, FaultReason::kUntrustedIssuer);
    presenter_.answer = MessageAnswer::kYes;
    StartAndTick();
    QCoreApplication::processEvents();
    // A Yes has two effects, checked apart: the entry stored under the account's service, and the
    // trust the running program consults.
    EXPECT_THAT(LoadTrustedCertificates(folder_.root(), kGoogleTalk),
                ElementsAre(TrustedCertificate{"chat.example", kPrint}));
    EXPECT_TRUE(net::IsCertificateTrusted("chat.example", kPrint));
    EXPECT_EQ(starts_, 2);
}

TEST_F(ConnectionFaultMessagesTest, OtherCertificateFaultsAreToldAndNeverOffered) {
    fault_ = Fault(FaultKind::kCertificate, FaultReason::kExpired);
    // Yes is prepared on purpose: if an expired certificate were offered for trust after all, it
    // would be stored and the checks below would fail.
    presenter_.answer = MessageAnswer::kYes;
    StartAndTick();
    QCoreApplication::processEvents();
    ASSERT_EQ(presenter_.Shown().size(), 1u);
    EXPECT_EQ(presenter_.Shown()[0].buttons, MessageButtons::kOk);
    EXPECT_EQ(presenter_.Shown()[0].text,
              "Google Talk: the certificate of chat.example was rejected (expired). The "
              "connection was not made.");
    EXPECT_THAT(LoadTrustedCertificates(folder_.root(), kGoogleTalk), IsEmpty());
    EXPECT_EQ(starts_, 1);
}

TEST_F(ConnectionFaultMessagesTest, AConnectionThatCouldNotBeMadeSaysWhy) {
    fault_ = Fault(FaultKind::kCouldNotConnect, FaultReason::kRefused);
    StartAndTick();
    EXPECT_THAT(presenter_.Texts(),
                ElementsAre("Google Talk: could not connect to chat.example:5223 (connection "
                            "refused)."));
    EXPECT_EQ(starts_, 1);
}

TEST_F(ConnectionFaultMessagesTest, TimeoutsAreRetriedQuietlyAndNamedWhenTheRetriesAreUsedUp) {
    fault_ = Fault(FaultKind::kTlsTimedOut, FaultReason::kNone);
    AccountRecord account = app_->Settings().LoadAccount(kGoogleTalk);
    // One attempt left gives two starts: the first times out silently, the retry uses up the
    // attempt, and its timeout brings the single message. Only this copy of the account is
    // changed, so it is passed to Start directly.
    account.attempts_left = 1;
    app_->Manager().Start(account);
    for (int i = 0; i < 60; ++i) {
        clock_.Advance(platform::Timers::kSystemPeriodMs);
        loop_.timers().Tick();
    }
    EXPECT_EQ(starts_, 2);
    // One box holds both parts: the general sentence about the lost connection, then the last
    // fault on a line of its own.
    EXPECT_THAT(presenter_.Texts(),
                ElementsAre(Text(res::kStrConnectionLostBefore) + "Google Talk" +
                            Text(res::kStrConnectionLostAfter) +
                            "\nGoogle Talk: setting up the secure connection to chat.example:5223 "
                            "timed out."));
}

}  // namespace
}  // namespace quillo::testing
