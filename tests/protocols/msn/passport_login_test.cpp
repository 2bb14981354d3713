// The Passport sign-in against a scripted HTTPS login server on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/main_loop.h"
#include "protocols/msn/passport_login.h"
#include "tests/peers/passport_peer.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::msn {
namespace {

using peers::PassportPeer;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;

constexpr char kChallenge[] = "lc=1033,id=507,tw=40,fs=1,ct=1062764229,kpp=1,kv=5,ver=2.1.0173.1";
constexpr int kWaitMs = 5000;

struct Outcome final : PassportListener {
    void OnPassportTicket(StrView8 ticket) override { tickets.push_back(ticket.ToStd()); }
    void OnPassportRefused() override { ++refused; }
    void OnPassportLost() override { ++lost; }
    bool Any() const { return !tickets.empty() || refused > 0 || lost > 0; }

    std::vector<std::string> tickets;
    int refused = 0;
    int lost = 0;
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
        return loop.RunUntil([this] { return outcome.Any(); }, kWaitMs);
    }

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
    EXPECT_EQ(outcome.tickets, std::vector<std::string>{"t=1&p=2"});
    EXPECT_TRUE(server.Finish());
}

TEST_F(PassportLoginTest, RedirectMovesToTheNewHostAndPathAndIgnoresARepeatOfItself) {
    PassportPeer peer("me@example.com", "pw", kChallenge);
    const std::string location = "https://localhost/login2.srf?lc=1033";
    peer.Serve(server, {
                           {"/login2.srf", "127.0.0.1", PassportPeer::Redirect(location)},
                           // The same redirect again comes before the ticket: it is not followed.
                           {"/login2.srf?lc=1033", "localhost",
                            PassportPeer::Redirect(location) + PassportPeer::Ticket("t=9")},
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

TEST_F(PassportLoginTest, AnswersWithoutATicket) {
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
        EXPECT_EQ(seen.lost, c.lost);
        EXPECT_TRUE(seen.tickets.empty());
        EXPECT_TRUE(endpoint.Finish());
    }
}

}  // namespace
}  // namespace quillo::msn
