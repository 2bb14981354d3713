// The Passport sign-in against a scripted HTTPS login server on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/session/event_codes.h"
#include "core/session/redirect_budget.h"
#include "platform/main_loop.h"
#include "protocols/msn/passport.h"
#include "protocols/msn/passport_login.h"
#include "tests/peers/loopback_listener.h"
#include "tests/peers/passport_peer.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::msn {
namespace {

using peers::PassportPeer;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;
using peers::TlsIdentity;

// Passed both to the scripted peer and to Start, so the two sides of a test work from the same
// challenge.
constexpr char kChallenge[] = "lc=1033,id=507,tw=40,fs=1,ct=1062764229,kpp=1,kv=5,ver=2.1.0173.1";
// The longest a test runs the loop while waiting for an outcome. It has to stay well above the 300
// ms deadlines that some tests set, or the wait would end before the deadline could report its
// loss.
constexpr int kWaitMs = 5000;

// Records what the sign-in reports instead of checking it on the spot, so a test can run the loop
// first and then also assert which callbacks did not come.
struct Outcome final : PassportListener {
    void OnPassportTicket(StrView8 ticket) override { tickets.push_back(ticket.ToStd()); }
    void OnPassportRefused() override { ++refused; }
    // Each loss adds one entry to both lists, so causes[i] and faults[i] belong to the same call
    // and both sizes equal lost. The fault arrives by reference and is stored as a copy, which
    // lets a test read it after the callback has returned.
    void OnPassportLost(StrView8 cause, const ConnectionFault& fault) override {
        ++lost;
        causes.push_back(cause.ToStd());
        faults.push_back(fault);
    }
    void OnPassportRedirectFailed(ImEvent event) override { redirect_events.push_back(event); }
    // True from the first report of whatever kind. The loop stops on it, so a failure ends the
    // wait as promptly as a ticket does, and the assertions then tell which of the four it was.
    bool Any() const {
        return !tickets.empty() || refused > 0 || lost > 0 || !redirect_events.empty();
    }

    std::vector<std::string> tickets;
    int refused = 0;
    int lost = 0;
    std::vector<std::string> causes;
    std::vector<ConnectionFault> faults;
    std::vector<ImEvent> redirect_events;
};

class PassportLoginTest : public ::testing::Test {
  protected:
    PassportLoginTest() : server(TestCertificateAuthority::Shared().Trusted()) {}

    // A sign-in that talks to the scripted server instead of the account domain's host.
    PassportLogin& Login(const std::string& login, const std::string& password,
                         const std::string& host = "127.0.0.1") {
        passport = std::make_unique<PassportLogin>(
            outcome, login, password, host + ":" + std::to_string(server.Port()), loop);
        return *passport;
    }
    bool Answered() {
        // The tests assert this result before they read the outcome, so a sign-in that reports
        // nothing fails here and not in a later comparison.
        return loop.RunUntil([this] { return outcome.Any(); }, kWaitMs);
    }

    // Members are destroyed in reverse order, so passport goes first, while the loop and the
    // outcome it was given by reference still exist. Keep the loop above and passport last.
    platform::MainLoop loop;
    ScriptedServer server;
    Outcome outcome;
    std::unique_ptr<PassportLogin> passport;
};

TEST_F(PassportLoginTest, TicketFromASuccessAnswer) {
    const std::string password = "p&w, d*";  // escaped as %26, %2C and %20; '*' stays
    PassportPeer peer("me@hotmail.com", password, kChallenge);
    peer.Serve(server, {{"/login2.srf", "127.0.0.1", PassportPeer::Ticket("t=1&p=2")}});
    PassportLogin& login = Login("me@hotmail.com", password);
    login.Start(kChallenge);
    EXPECT_EQ(login.Host().Sv(), "127.0.0.1");
    EXPECT_EQ(login.Port(), server.Port());
    ASSERT_TRUE(Answered());
    // The '&' inside the ticket is part of its value and must not end it: "t=1&p=2" has to arrive
    // whole, not as "t=1".
    EXPECT_EQ(outcome.tickets, std::vector<std::string>{"t=1&p=2"});
    EXPECT_TRUE(server.Finish());
}

TEST_F(PassportLoginTest, RedirectMovesToTheNewHostAndPath) {
    PassportPeer peer("me@example.com", "pw", kChallenge);
    const std::string location = "https://localhost/login2.srf?lc=1033";
    peer.Serve(server, {
                           {"/login2.srf", "127.0.0.1", PassportPeer::Redirect(location)},
                           {"/login2.srf?lc=1033", "localhost", PassportPeer::Ticket("t=9")},
                       });
    PassportLogin& login = Login("me@example.com", "pw");
    login.Start(kChallenge);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(outcome.tickets, std::vector<std::string>{"t=9"});
    EXPECT_EQ(login.Host().Sv(), "localhost");
    EXPECT_EQ(login.Path().Sv(), "/login2.srf?lc=1033");
    EXPECT_EQ(login.Port(), server.Port());  // a redirect keeps the port
    EXPECT_TRUE(server.Finish());
}

// HTTP/1.1 servers keep the connection after their answer: the answer's own framing ends it.
TEST_F(PassportLoginTest, AnswersOnAConnectionTheServerKeepsOpen) {
    using Framing = PassportPeer::Framing;
    // Each row expects exactly one report, a ticket or a refusal, under both ways of framing a
    // body.
    const struct {
        const char* name;
        std::string answer;
        size_t tickets;
        int refused;
    } cases[] = {
        {"ticket by length", PassportPeer::Ticket("t=1&p=2", Framing::kLength), 1, 0},
        {"ticket chunked", PassportPeer::Ticket("t=1&p=2", Framing::kChunked), 1, 0},
        {"refused by length", PassportPeer::Refused(Framing::kLength), 0, 1},
        {"refused chunked", PassportPeer::Refused(Framing::kChunked), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round gets its own server and port, so one case's script or leftover connection
        // cannot reach the next. Only the loop is shared.
        ScriptedServer endpoint(TestCertificateAuthority::Shared().Trusted());
        // The peer is a temporary that is gone after this statement, while the exchange runs later
        // inside the loop. The script that Serve installs therefore has to hold what it needs
        // itself.
        PassportPeer("me@example.com", "pw", kChallenge)
            .Serve(endpoint, {{"/login2.srf", "127.0.0.1", c.answer, /*keep_open=*/true}});
        Outcome seen;
        PassportLogin login(seen, "me@example.com", "pw",
                            "127.0.0.1:" + std::to_string(endpoint.Port()), loop);
        login.Start(kChallenge);
        ASSERT_TRUE(loop.RunUntil([&] { return seen.Any(); }, kWaitMs));
        EXPECT_EQ(seen.tickets.size(), c.tickets);
        EXPECT_EQ(seen.refused, c.refused);
        // Shows that the answer ended by its framing: a client waiting for the connection to close
        // would run into a loss instead.
        EXPECT_EQ(seen.lost, 0);
        EXPECT_TRUE(endpoint.Finish());
    }
}

// A real ticket is several hundred bytes: it comes through whole, and one that could not go
// back whole is refused rather than cut.
TEST_F(PassportLoginTest, LongTicketIsKeptWholeOrRefused) {
    // One length that has to fit and one that is a single byte over the capacity.
    for (const size_t length : {size_t{1200}, kPassportTicketCapacity + 1}) {
        SCOPED_TRACE(length);
        // The length counts the "t=" prefix too, so 1200 gives 2 + 1198 characters and the second
        // round is exactly one too long.
        const std::string ticket = "t=" + std::string(length - 2, 'T');
        ScriptedServer endpoint(TestCertificateAuthority::Shared().Trusted());
        PassportPeer("me@example.com", "pw", kChallenge)
            .Serve(endpoint, {{"/login2.srf", "127.0.0.1", PassportPeer::Ticket(ticket), true}});
        Outcome seen;
        PassportLogin login(seen, "me@example.com", "pw",
                            "127.0.0.1:" + std::to_string(endpoint.Port()), loop);
        login.Start(kChallenge);
        ASSERT_TRUE(loop.RunUntil([&] { return seen.Any(); }, kWaitMs));
        // The expectation follows the capacity, not the round. Were the capacity set below 1200,
        // both rounds would take the other branch and the whole-ticket case would no longer be
        // tested.
        if (length <= kPassportTicketCapacity) {
            EXPECT_EQ(seen.tickets, std::vector<std::string>{ticket});
        } else {
            EXPECT_TRUE(seen.tickets.empty());
            // A ticket that is too long is reported as a loss, not through OnPassportRefused,
            // which is for a sign-in turned down.
            EXPECT_EQ(seen.lost, 1);
        }
        EXPECT_TRUE(endpoint.Finish());
    }
}

TEST_F(PassportLoginTest, RedirectToItselfEndsTheSignInWithAnEvent) {
    PassportPeer peer("me@example.com", "pw", kChallenge);
    // The target is the address just requested, and only one exchange is scripted. The sign-in has
    // to notice the loop at the first redirect, hence RedirectUnusable and not RedirectLimit.
    peer.Serve(server, {{"/login2.srf", "127.0.0.1",
                         PassportPeer::Redirect("https://127.0.0.1/login2.srf")}});
    Login("me@example.com", "pw").Start(kChallenge);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(outcome.redirect_events, std::vector<ImEvent>{ImEvent::RedirectUnusable});
    EXPECT_TRUE(server.Finish());
}

TEST_F(PassportLoginTest, RedirectChainStopsAfterTenWithAnEvent) {
    std::vector<PassportPeer::Exchange> exchanges;
    // The bound is inclusive because the limit shows only on the redirect after the last allowed
    // one. With ten allowed there are eleven exchanges: /login2.srf leads to /p1, and so on until
    // /p10 answers with /p11, which is never requested. Every path differs, so the check for a
    // redirect to itself does not step in first.
    for (int i = 0; i <= RedirectBudget::kMaxRedirects; ++i) {
        exchanges.push_back(
            {i == 0 ? "/login2.srf" : "/p" + std::to_string(i), "127.0.0.1",
             PassportPeer::Redirect("https://127.0.0.1/p" + std::to_string(i + 1))});
    }
    PassportPeer("me@example.com", "pw", kChallenge).Serve(server, exchanges);
    Login("me@example.com", "pw").Start(kChallenge);
    // Eleven exchanges run one after another here, so the wait is four times the usual, 20
    // seconds.
    ASSERT_TRUE(loop.RunUntil([this] { return outcome.Any(); }, 4 * kWaitMs));
    EXPECT_EQ(outcome.redirect_events, std::vector<ImEvent>{ImEvent::RedirectLimit});
    EXPECT_TRUE(outcome.tickets.empty());
    EXPECT_TRUE(server.Finish());
}

TEST_F(PassportLoginTest, AnswerThatNeverEndsIsLostAtTheDeadline) {
    server.Serve([](peers::PeerConnection& c) {
        std::string request;
        if (!c.ReadUntil("\r\n\r\n", request)) return false;
        // Headers promise a body that never comes.
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nab")) return false;
        // The client has to close the connection itself once its deadline has passed. Fail is
        // reached only if no close is seen within kKeptOpenMs.
        return c.WaitForClose(PassportPeer::kKeptOpenMs) || c.Fail("kept open");
    });
    // Built directly because Login() has no parameter for the deadline.
    passport = std::make_unique<PassportLogin>(outcome, "me@example.com", "pw",
                                               "127.0.0.1:" + std::to_string(server.Port()), loop,
                                               /*deadline_ms=*/300);
    passport->Start(kChallenge);
    ASSERT_TRUE(Answered());
    EXPECT_EQ(outcome.lost, 1);
    // The cause text tells a deadline apart from other losses, such as a connection that broke
    // off, which would also count as one.
    EXPECT_EQ(outcome.causes,
              std::vector<std::string>{net::HttpFailureText(net::HttpFailure::kDeadline).ToStd()});
    EXPECT_TRUE(server.Finish());
}

// The login server's certificate fails its check: the loss carries the connection's fault,
// naming the server and the reason, so that the user learns what happened.
TEST_F(PassportLoginTest, CertificateFaultIsHandedOnWithTheServerAndTheReason) {
    const struct {
        const char* name;
        // A pointer to the getter, so that each row can choose its certificate by name and the
        // shared authority is asked for it only when the case runs.
        const TlsIdentity& (TestCertificateAuthority::*identity)() const;
        FaultReason reason;
    } cases[] = {
        {"other host", &TestCertificateAuthority::OtherHost, FaultReason::kOtherHost},
        {"expired", &TestCertificateAuthority::Expired, FaultReason::kExpired},
        {"self-signed", &TestCertificateAuthority::SelfSigned, FaultReason::kSelfSigned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The parentheses around the .* expression are required, since a call binds tighter than
        // .* does.
        ScriptedServer endpoint((TestCertificateAuthority::Shared().*c.identity)());
        endpoint.Run([](ScriptedServer& s) {
            // The result of Accept is ignored, because a handshake that fails is the expected
            // course; the script still returns true.
            s.Accept();  // the client refuses the handshake
            return true;
        });
        Outcome seen;
        PassportLogin login(seen, "me@example.com", "pw",
                            "127.0.0.1:" + std::to_string(endpoint.Port()), loop);
        login.Start(kChallenge);
        ASSERT_TRUE(loop.RunUntil([&] { return seen.Any(); }, kWaitMs));
        // An assertion that stops the test, since the next line indexes the list.
        ASSERT_EQ(seen.faults.size(), 1u);
        const ConnectionFault& fault = seen.faults[0];
        EXPECT_EQ(fault.kind, FaultKind::kCertificate);
        EXPECT_EQ(fault.reason, c.reason);
        EXPECT_EQ(fault.host.ToStd(), "127.0.0.1");
        EXPECT_EQ(fault.port, endpoint.Port());
        EXPECT_FALSE(fault.fingerprint.IsEmpty());
        EXPECT_TRUE(seen.tickets.empty());
        EXPECT_TRUE(endpoint.Finish());
    }
}

TEST_F(PassportLoginTest, RefusedConnectionNamesTheLoginServer) {
    const uint16_t port = peers::RefusingLoopbackPort();
    // Zero is not a port one can connect to, so the test stops here rather than blame the sign-in
    // for it.
    ASSERT_NE(port, 0);
    passport = std::make_unique<PassportLogin>(outcome, "me@example.com", "pw",
                                               "127.0.0.1:" + std::to_string(port), loop);
    passport->Start(kChallenge);
    ASSERT_TRUE(Answered());
    ASSERT_EQ(outcome.faults.size(), 1u);
    EXPECT_EQ(outcome.faults[0].kind, FaultKind::kCouldNotConnect);
    EXPECT_EQ(outcome.faults[0].reason, FaultReason::kRefused);
    EXPECT_EQ(outcome.faults[0].host.ToStd(), "127.0.0.1");
    EXPECT_EQ(outcome.faults[0].port, port);
}

// A server that takes the connection but never finishes the handshake, or never answers: the
// request's deadline names the login server and how far it got.
TEST_F(PassportLoginTest, DeadlineNamesTheLoginServerAndTheStep) {
    const struct {
        const char* name;
        bool secure;  // false: a plain server, which never answers the TLS hello
        FaultKind kind;
    } cases[] = {
        {"handshake never ends", false, FaultKind::kConnectTimedOut},
        {"request never answered", true, FaultKind::kSignInTimedOut},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Held by pointer because the row decides at run time which constructor is used, with a
        // certificate or without.
        std::unique_ptr<ScriptedServer> endpoint =
            c.secure
                ? std::make_unique<ScriptedServer>(TestCertificateAuthority::Shared().Trusted())
                : std::make_unique<ScriptedServer>();
        // Both cases share this silent script; only the server's kind decides how far the client
        // gets. On the plain server the connection opens but the TLS hello stays unanswered, which
        // counts as a connect timeout. On the secure one the handshake completes and the request
        // stays unanswered, which counts as a sign-in timeout.
        endpoint->Serve([](peers::PeerConnection& conn) {
            return conn.WaitForClose(PassportPeer::kKeptOpenMs) || conn.Fail("kept open");
        });
        Outcome seen;
        PassportLogin login(seen, "me@example.com", "pw",
                            "127.0.0.1:" + std::to_string(endpoint->Port()), loop,
                            /*deadline_ms=*/300);
        login.Start(kChallenge);
        ASSERT_TRUE(loop.RunUntil([&] { return seen.Any(); }, kWaitMs));
        ASSERT_EQ(seen.faults.size(), 1u);
        EXPECT_EQ(seen.faults[0].kind, c.kind);
        EXPECT_EQ(seen.faults[0].host.ToStd(), "127.0.0.1");
        EXPECT_EQ(seen.faults[0].port, endpoint->Port());
        EXPECT_TRUE(endpoint->Finish());
    }
}

TEST_F(PassportLoginTest, AnswersWithoutATicket) {
    // The rows mark the line between refused and lost. An answer without the Authentication-Info
    // header, or a success without from-PP, counts as refused; a header lacking da-status, or an
    // empty answer, counts as lost. Each row expects exactly one report.
    const struct {
        const char* name;
        std::string answer;
        int refused;
        int lost;
    } cases[] = {
        {"faild", PassportPeer::Refused(), 1, 0},
        {"no Authentication-Info", PassportPeer::WithoutAuthenticationInfo(), 1, 0},
        {"no da-status", PassportPeer::WithoutStatus(), 0, 1},
        {"success without from-PP", PassportPeer::SuccessWithoutTicket(), 1, 0},
        {"nothing at all", "", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer endpoint(TestCertificateAuthority::Shared().Trusted());
        PassportPeer peer("me@example.com", "pw", kChallenge);
        peer.Serve(endpoint, {{"/login2.srf", "127.0.0.1", c.answer}});
        Outcome seen;
        PassportLogin login(seen, "me@example.com", "pw",
                            "127.0.0.1:" + std::to_string(endpoint.Port()), loop);
        login.Start(kChallenge);
        ASSERT_TRUE(loop.RunUntil([&] { return seen.Any(); }, kWaitMs));
        EXPECT_EQ(seen.refused, c.refused);
        // In the refused rows the list of faults is empty, so the loop below has something to
        // check only in the lost ones.
        EXPECT_EQ(seen.lost, c.lost);
        // The server answered: no connection fault is named.
        for (const ConnectionFault& fault : seen.faults) EXPECT_FALSE(fault.Any());
        EXPECT_TRUE(seen.tickets.empty());
        EXPECT_TRUE(endpoint.Finish());
    }
}

}  // namespace
}  // namespace quillo::msn
