// Input that reaches the notification session out of its phase: each kind is dropped with a log
// line or ends the login with the reason, and a dropped one never derails the rest of the login.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/session/disconnection_status.h"
#include "core/session/event_codes.h"
#include "protocols/msn/msn_challenge.h"
#include "tests/protocols/msn/msn_session_fixture.h"

namespace quillo::msn::testing {
namespace {

using Phase = MsnNotificationPhase;

const std::string kChallengeLine = "CHL 0 29409134351025259292\r\n";
const std::string kUsrOk = "USR 9 OK me@example.com Me 1 0\r\n";
const std::string kStrayContact = "LST N=bob@x.test F=Bob C=guid-b 3 1\r\n";

class MsnPhaseTest : public MsnSessionTest {
  protected:
    Phase Now() const { return session->Notification().Phase(); }

    // One step of a well-behaved server (or of the user, for the sign-out).
    void Step() {
        switch (Now()) {
            case Phase::kIdle:
                return Dispatched();
            case Phase::kConnecting:
                return Notification().Connected();
            case Phase::kVersion:
                return Notification().Receive("VER 1 MSNP11 MSNP10 CVR0\r\n");
            case Phase::kClientVersion:
                return Notification().Receive("CVR 2 6.0.0602 6.0.0602 6.0.0602 x y\r\n");
            case Phase::kAuthenticating:
                return Notification().Receive("USR 3 TWN S lc=1033,id=507,tw=40\r\n");
            case Phase::kPassport:
                return network->passport->listener.OnPassportTicket("t=1&p=2");
            case Phase::kTicketSent:
                return Notification().Receive("USR 4 OK me@example.com Me 1 0\r\n");
            case Phase::kListRequested:
                return Notification().Receive(kSyn.substr(0, kSyn.size() - 2) + " 1 0\r\n");
            case Phase::kListing:
                return Notification().Receive("LST N=amy@x.test F=Amy C=guid-a 3\r\n");
            case Phase::kReady:
                return session->SayGoodbye(std::chrono::steady_clock::now() +
                                           std::chrono::seconds(1));
            case Phase::kSigningOut:
            case Phase::kClosed:
                return;
        }
    }
    void DriveTo(Phase target) {
        for (int i = 0; i < 12 && Now() != target; ++i) Step();
        ASSERT_EQ(Now(), target);
    }
    int Count(ImEvent code) const {
        return static_cast<int>(std::count_if(host.events.begin(), host.events.end(),
                                              [&](const SeenEvent& e) { return e.code == code; }));
    }
};

struct MisplacedCase {
    const char* name;
    Phase at;                    // where the dialogue stands when the line comes
    std::string lines;           // what the server sends there
    std::vector<ImEvent> codes;  // the events it gives
    std::string text;            // the text of the first of them
    std::string sent;            // what the client answers
    Phase after;
};

void PrintTo(const MisplacedCase& c, std::ostream* os) { *os << c.name; }

std::string PayloadLine(const std::string& payload) {
    return "UBX bob@x.test " + std::to_string(payload.size()) + "\r\n" + payload;
}

const MisplacedCase kMisplaced[] = {
    {"ListLineBeforeUsrOk",
     Phase::kTicketSent,
     kStrayContact,
     {ImEvent::LogLine},
     "MSN: LST out of turn (ticket sent), ignored",
     "",
     Phase::kTicketSent},
    {"GroupLineBeforeTheListStarts",
     Phase::kListRequested,
     "LSG Friends 1\r\n",
     {ImEvent::LogLine},
     "MSN: LSG out of turn (list requested), ignored",
     "",
     Phase::kListRequested},
    {"ListStartBeforeUsrOk",
     Phase::kTicketSent,
     kSyn,
     {ImEvent::LogLine},
     "MSN: SYN out of turn (ticket sent), ignored",
     "",
     Phase::kTicketSent},
    // No second SYN: the lists are not fetched again.
    {"SecondUsrOk",
     Phase::kReady,
     kUsrOk,
     {ImEvent::LogLine},
     "MSN: USR OK out of turn (ready), ignored",
     "",
     Phase::kReady},
    {"UsrOkBeforeTheTicket",
     Phase::kPassport,
     kUsrOk,
     {ImEvent::LogLine},
     "MSN: USR OK out of turn (Passport login), ignored",
     "",
     Phase::kPassport},
    {"SecondPassportChallenge",
     Phase::kPassport,
     "USR 5 TWN S lc=2\r\n",
     {ImEvent::LogLine},
     "MSN: USR TWN out of turn (Passport login), ignored",
     "",
     Phase::kPassport},
    {"VersionReplyAgain",
     Phase::kAuthenticating,
     "VER 1 MSNP11 MSNP10 CVR0\r\n",
     {ImEvent::LogLine},
     "MSN: VER out of turn (authenticating), ignored",
     "",
     Phase::kAuthenticating},
    {"ChallengeBeforeTheVersion",
     Phase::kVersion,
     kChallengeLine,
     {ImEvent::MalformedStream, ImEvent::ServiceOffline},
     "MSN server: CHL out of turn (version sent)",
     "",
     Phase::kClosed},
    {"ChallengeBeforeUsrOk",
     Phase::kTicketSent,
     kChallengeLine,
     {ImEvent::MalformedStream, ImEvent::ServiceOffline},
     "MSN server: CHL out of turn (ticket sent)",
     "",
     Phase::kClosed},
    // Authenticated: the challenge is answered even before the list starts.
    {"ChallengeOnceAuthenticated",
     Phase::kListRequested,
     kChallengeLine,
     {},
     "",
     "QRY 6 PROD0090YUAUV{2B 32\r\n" + ChallengeAnswer("29409134351025259292"),
     Phase::kListRequested},
    {"PresenceBeforeTheSignIn",
     Phase::kListRequested,
     "NLN NLN bob@x.test Bob 0\r\n",
     {ImEvent::LogLine},
     "MSN: presence out of turn (list requested), ignored",
     "",
     Phase::kListRequested},
    {"OwnStatusBeforeTheSignIn",
     Phase::kListRequested,
     "CHG 5 NLN 0\r\n",
     {ImEvent::LogLine},
     "MSN: CHG out of turn (list requested), ignored",
     "",
     Phase::kListRequested},
    // The payload is read past, so what it holds is not taken for a line.
    {"PersonalMessageBeforeTheSignIn",
     Phase::kTicketSent,
     PayloadLine(kUsrOk),
     {ImEvent::LogLine},
     "MSN: personal message out of turn (ticket sent), ignored",
     "",
     Phase::kTicketSent},
    {"InvitationBeforeTheSignIn",
     Phase::kListRequested,
     "RNG 11 127.0.0.1:1866 CKI 1.2.3 bob@x.test Bob\r\n",
     {ImEvent::LogLine},
     "MSN: RNG out of turn (list requested), ignored",
     "",
     Phase::kListRequested},
    {"SwitchboardReferralBeforeTheSignIn",
     Phase::kListRequested,
     "XFR 6 SB 127.0.0.1:1866 CKI 1.2.3\r\n",
     {ImEvent::LogLine},
     "MSN: XFR SB out of turn (list requested), ignored",
     "",
     Phase::kListRequested},
    // An error for a log-in command: the log-in goes on or the server ends it.
    {"ErrorReplyWhileAuthenticating",
     Phase::kAuthenticating,
     "601 3\r\n",
     {ImEvent::LogLine},
     "MSN: error reply out of turn (authenticating), ignored",
     "",
     Phase::kAuthenticating},
    {"PresenceWhileSigningOut",
     Phase::kSigningOut,
     "NLN NLN bob@x.test Bob 0\r\n",
     {ImEvent::LogLine},
     "MSN: presence out of turn (signing out), ignored",
     "",
     Phase::kSigningOut},
    {"RedirectWhileSigningOut",
     Phase::kSigningOut,
     "XFR 9 NS 10.0.0.9:1865 U D\r\n",
     {ImEvent::LogLine},
     "MSN: XFR NS out of turn (signing out), ignored",
     "",
     Phase::kSigningOut},
};

class MsnMisplacedLineTest : public MsnPhaseTest,
                             public ::testing::WithParamInterface<MisplacedCase> {};

TEST_P(MsnMisplacedLineTest, IsHandledAsItsPhaseDecides) {
    const MisplacedCase& c = GetParam();
    DriveTo(c.at);
    Notification().TakeSent();
    host.events.clear();
    const size_t links = network->links.size();

    Notification().Receive(c.lines);
    ASSERT_EQ(host.Codes(), c.codes);
    if (!c.codes.empty()) {
        EXPECT_EQ(host.events[0].text, c.text);
    }
    EXPECT_EQ(Notification().TakeSent(), c.sent);
    EXPECT_EQ(Now(), c.after);
    EXPECT_EQ(network->links.size(), links);  // no switchboard, no redirect
    EXPECT_EQ(network->passport == nullptr ? 0u : network->passport->challenges.size(),
              c.at >= Phase::kPassport ? 1u : 0u);
    if (c.after == Phase::kClosed) {
        EXPECT_TRUE(Notification().closed);
        EXPECT_EQ(session->GetDisconnectionStatus(), kDisconnectReconnect);
        return;
    }
    EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    if (c.after >= Phase::kSigningOut) return;

    // Whatever was dropped, the login goes on to a single sign-in with the real list only.
    DriveTo(Phase::kReady);
    EXPECT_EQ(Count(ImEvent::SignedIn), c.at < Phase::kListing ? 1 : 0);
    EXPECT_TRUE(session->ReadyToSend());
    for (const SeenEvent& e : host.events) EXPECT_NE(e.id, "bob@x.test") << EventNumber(e.code);
}

INSTANTIATE_TEST_SUITE_P(Lines, MsnMisplacedLineTest, ::testing::ValuesIn(kMisplaced),
                         [](const auto& info) { return std::string(info.param.name); });

// A Passport outcome that comes when the dialogue has moved on (a redirect began the login
// again, or it is long done) changes nothing.
TEST_F(MsnPhaseTest, PassportOutcomesOutOfTurnAreIgnored) {
    const struct {
        const char* text;
        std::function<void(PassportListener&)> deliver;
    } outcomes[] = {
        {"MSN: Passport ticket out of turn (ready), ignored",
         [](PassportListener& l) { l.OnPassportTicket("t=late"); }},
        {"MSN: Passport refusal out of turn (ready), ignored",
         [](PassportListener& l) { l.OnPassportRefused(); }},
        {"MSN: Passport loss out of turn (ready), ignored",
         [](PassportListener& l) { l.OnPassportLost("no answer", ConnectionFault()); }},
        {"MSN: Passport redirect out of turn (ready), ignored",
         [](PassportListener& l) { l.OnPassportRedirectFailed(ImEvent::RedirectLimit); }},
    };
    DriveTo(Phase::kReady);
    Notification().TakeSent();
    for (const auto& outcome : outcomes) {
        SCOPED_TRACE(outcome.text);
        host.events.clear();
        outcome.deliver(network->passport->listener);
        EXPECT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::LogLine});
        if (!host.events.empty()) {
            EXPECT_EQ(host.events[0].text, outcome.text);
        }
        EXPECT_EQ(Notification().TakeSent(), "");
        EXPECT_FALSE(Notification().closed);
        EXPECT_EQ(Now(), Phase::kReady);
        EXPECT_EQ(session->GetDisconnectionStatus(), kNotDisconnected);
    }
}

// A server repeating out-of-turn lines gets one log line per kind and connection, not a flood.
TEST_F(MsnPhaseTest, EachKindOfMisplacedLineIsLoggedOncePerConnection) {
    DriveTo(Phase::kTicketSent);
    host.events.clear();
    std::string lines;
    for (int i = 0; i < 50; ++i) lines += kStrayContact + "NLN NLN bob@x.test Bob 0\r\n";
    Notification().Receive(lines);
    EXPECT_EQ(host.Codes(), (std::vector<ImEvent>{ImEvent::LogLine, ImEvent::LogLine}));

    // A redirect starts a new connection, whose misplaced lines are logged afresh.
    Notification().Receive("XFR 5 NS 10.0.0.9:1865 U D\r\n");
    DriveTo(Phase::kTicketSent);
    host.events.clear();
    Notification().Receive(kStrayContact + kStrayContact);
    EXPECT_EQ(host.Codes(), std::vector<ImEvent>{ImEvent::LogLine});
}

}  // namespace
}  // namespace quillo::msn::testing
