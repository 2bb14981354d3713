// The real quillo-cli signs in to the scripted MSN service and prints what the session reports.
#ifdef QUILLO_CLI_PATH
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/peers/loopback_listener.h"
#include "tests/peers/msn_peer_server.h"
#include "tests/peers/passport_peer.h"
#include "tests/peers/test_certificate_authority.h"
#include "tests/support/cli_process.h"

namespace quillo::msn {
namespace {

using peers::MsnPeer;
using peers::MsnPeerServer;
using peers::PassportPeer;
using peers::ScriptedServer;
using peers::TestCertificateAuthority;

// Builds a matcher for one printed event line, which must contain the code, service 3 and each
// given part, in whatever order. The comma after the code keeps Event(5) from matching a line with
// code 5x. The list is captured by value because the matcher is used after this function has
// returned.
std::function<bool(const std::string&)> Event(int code,
                                              std::initializer_list<std::string> parts = {}) {
    std::vector<std::string> all(parts);
    all.push_back("\"code\": " + std::to_string(code) + ",");
    all.push_back("\"service\": 3");
    return [all](const std::string& line) {
        for (const std::string& p : all)
            if (line.find(p) == std::string::npos) return false;
        return true;
    };
}

TEST(MsnCli, SignsInAndPrintsContactsPresenceAndListChanges) {
    const TestCertificateAuthority& authority = TestCertificateAuthority::Shared();
    ASSERT_TRUE(authority.Ready());
    MsnPeerServer service;
    ASSERT_TRUE(service.Listening());
    MsnPeer::Account account;
    account.ticket = "t=cli&p=3";
    account.groups = {{"10", "Friends"}, {"20", "Family"}};
    // Bob and carol belong to a group and are expected as event 2 with its name. Erin has no group
    // and no GUID and is expected as event 12.
    account.contacts = {
        {"bob@test.example", "Bob B", "guid-bob", 11, "10", "NLN", "On the road"},
        {"carol@test.example", "Carol", "guid-carol", 3, "20", "", ""},
        {"erin@test.example", "Erin", "", 8, "", "", ""},
    };
    // Accounts are added inside With, like every other access to the scripted service's state in
    // these tests.
    service.With([&](MsnPeer& p) { p.AddAccount("cli@test.example", account); });
    ScriptedServer passport(authority.Trusted());
    PassportPeer("cli@test.example", "pw",
                 "lc=1033,id=507,tw=40,fs=1,ru=http%3A%2F%2Fmessenger%2Emsn%2Ecom,"
                 "ct=1062764229,kpp=1,kv=5,ver=2.1.0173.1,tpf=43f8a4c8ed940c04e3740be46c4d1619")
        .Serve(passport, {{"/login2.srf", "127.0.0.1", PassportPeer::Ticket("t=cli&p=3")}});

    // mkdtemp writes the final name into this array, so it has to be a writable copy and not a
    // pointer to the literal.
    char pattern[] = "/tmp/quillo-msn-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string config = pattern;
    {
        // The stream lives in its own block so that the file is closed and complete before the
        // program starts and reads it.
        std::ofstream cfg(config + "/quillo.cfg", std::ios::binary);
        // Lines of the settings file end at a carriage return.
        cfg << "MSN_host:127.0.0.1\rMSN_port:" << service.PortOf(MsnPeer::Port::kDispatch)
            << "\rMSN_login:cli@test.example\rMSN_passwd:pw\rMSN_status:1\rMSN_passport_host:127.0."
               "0.1:"
            << passport.Port() << "\r";
    }
    {
        // The child trusts the test authority through SSL_CERT_FILE, which the authority set.
        ::quillo::testing::CliProcess cli(QUILLO_CLI_PATH, config);
        ASSERT_TRUE(cli.Started());
        cli.Command("start msn");
        // Code 8 is the sign-in, which the tests of a failed login check for by its absence. The
        // contact events are waited for after it.
        EXPECT_TRUE(cli.WaitForLine(Event(8), 3000));
        EXPECT_TRUE(
            cli.WaitForLine(Event(2, {"\"id\": \"bob@test.example\"", "\"group\": \"Friends\""})));
        EXPECT_TRUE(
            cli.WaitForLine(Event(2, {"\"id\": \"carol@test.example\"", "\"group\": \"Family\""})));
        EXPECT_TRUE(cli.WaitForLine(Event(12, {"\"id\": \"erin@test.example\""})));
        // Presence and status text arrive as two separate events for bob, so each has its own
        // wait.
        EXPECT_TRUE(cli.WaitForLine(Event(5, {"\"id\": \"bob@test.example\"", "\"status\": 1"})));
        EXPECT_TRUE(cli.WaitForLine(
            Event(75, {"\"id\": \"bob@test.example\"", "\"status_text\": \"On the road\""})));
        // The command goes through the service, and the event shows the new state in its blocked
        // field.
        cli.Command("block msn carol@test.example");
        EXPECT_TRUE(
            cli.WaitForLine(Event(28, {"\"id\": \"carol@test.example\"", "\"blocked\": 1"})));
        cli.Command("unblock msn carol@test.example");
        EXPECT_TRUE(
            cli.WaitForLine(Event(29, {"\"id\": \"carol@test.example\"", "\"blocked\": 0"})));
        cli.Command("quit");
        // Starts at -1 so that an exit code that was never filled in cannot pass for success.
        int exit_code = -1;
        EXPECT_TRUE(cli.WaitForExit(5000, &exit_code));
        EXPECT_EQ(exit_code, 0);
        // Checked after the exit, when the program can print no further lines.
        for (const std::string& line : cli.Lines())
            EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
    }
    // Joined only after the program has ended, so its Passport exchange is over by now.
    EXPECT_TRUE(passport.Finish());
    // Deviations from the script are collected on the service's side and have to be fetched, since
    // the client's output alone need not show them.
    const auto failures = service.With([](MsnPeer& p) { return p.failures(); });
    EXPECT_TRUE(failures.empty()) << failures.front();
    std::filesystem::remove_all(config);
}

constexpr char kPassportChallenge[] =
    "lc=1033,id=507,tw=40,fs=1,ru=http%3A%2F%2Fmessenger%2Emsn%2Ecom,"
    "ct=1062764229,kpp=1,kv=5,ver=2.1.0173.1,tpf=43f8a4c8ed940c04e3740be46c4d1619";

// A settings folder for one MSN account of the scripted service with its own Passport server.
class MsnCliFolders {
  public:
    ~MsnCliFolders() {
        for (const std::string& folder : folders_) std::filesystem::remove_all(folder);
    }
    // Each call makes a folder of its own, so two programs in one test never share settings.
    // Returns an empty path when the folder cannot be created. The settings are complete on return
    // because the stream closes at the end of the function.
    std::string Make(const MsnPeerServer& service, const std::string& login,
                     const std::string& password, uint16_t passport_port) {
        char pattern[] = "/tmp/quillo-msn-cli-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return "";
        // Recorded before anything is written into it, so the destructor knows the folder from the
        // moment it exists.
        folders_.emplace_back(pattern);
        std::ofstream cfg(folders_.back() + "/quillo.cfg", std::ios::binary);
        cfg << "MSN_host:127.0.0.1\rMSN_port:" << service.PortOf(MsnPeer::Port::kDispatch)
            << "\rMSN_login:" << login << "\rMSN_passwd:" << password
            << "\rMSN_status:1\rMSN_passport_host:127.0.0.1:" << passport_port << "\r";
        return folders_.back();
    }

  private:
    std::vector<std::string> folders_;
};

MsnPeer::Account Friend(const std::string& ticket, const std::string& other) {
    MsnPeer::Account account;
    account.ticket = ticket;
    account.contacts = {{other, other.substr(0, other.find('@')), "guid-" + other, 11, "", "", ""}};
    return account;
}

// Two programs sign in through Passport servers that keep their connections open after the
// answer (one answers by length, one chunked) and chat both ways through a switchboard whose
// session id is 40 characters long. The Passport servers hold their connections far
// longer than any wait here, so a client that waited for their close would never sign in.
TEST(MsnCli, TwoProgramsSignInThroughKeptOpenPassportAndChatBothWays) {
    const TestCertificateAuthority& authority = TestCertificateAuthority::Shared();
    ASSERT_TRUE(authority.Ready());
    MsnPeerServer service;
    ASSERT_TRUE(service.Listening());
    // Ann and ben list each other, so that each can see the other's presence.
    service.With([](MsnPeer& p) {
        p.AddAccount("ann@test.example", Friend("t=ann&p=1", "ben@test.example"));
        p.AddAccount("ben@test.example", Friend("t=ben&p=2", "ann@test.example"));
    });
    ScriptedServer ann_passport(authority.Trusted());
    PassportPeer("ann@test.example", "pw-a", kPassportChallenge)
        .Serve(ann_passport, {{"/login2.srf", "127.0.0.1",
                               PassportPeer::Ticket("t=ann&p=1", PassportPeer::Framing::kLength),
                               /*keep_open=*/true}});
    ScriptedServer ben_passport(authority.Trusted());
    PassportPeer("ben@test.example", "pw-b", kPassportChallenge)
        .Serve(ben_passport, {{"/login2.srf", "127.0.0.1",
                               PassportPeer::Ticket("t=ben&p=2", PassportPeer::Framing::kChunked),
                               /*keep_open=*/true}});
    MsnCliFolders folders;
    {
        ::quillo::testing::CliProcess ann(
            QUILLO_CLI_PATH,
            folders.Make(service, "ann@test.example", "pw-a", ann_passport.Port()));
        ::quillo::testing::CliProcess ben(
            QUILLO_CLI_PATH,
            folders.Make(service, "ben@test.example", "pw-b", ben_passport.Port()));
        // Both must be running before either is told to sign in.
        ASSERT_TRUE(ann.Started() && ben.Started());
        ann.Command("start msn");
        ben.Command("start msn");
        // These waits use ASSERT because the chat below is pointless unless both are signed in.
        ASSERT_TRUE(ann.WaitForLine(Event(8)));
        ASSERT_TRUE(ben.WaitForLine(Event(8)));
        // Ann has to see ben online first; a message sent earlier could find him absent.
        ASSERT_TRUE(ann.WaitForLine(Event(5, {"\"id\": \"ben@test.example\"", "\"status\": 1"})));

        // A call to someone who is not there takes the first switchboard session (a 31-character
        // id); the chat with ben then runs on the second, whose id has 40 characters.
        ann.Command("send msn ghost@test.example anyone there");
        // Without this wait the call to ben could reach the service first and take the
        // 31-character id, and the long id would go untested.
        ASSERT_TRUE(service.WaitUntil([](MsnPeer& p) { return p.unreachable_calls() == 1; }));
        ann.Command("send msn ben@test.example hello ben");
        EXPECT_TRUE(
            ben.WaitForLine(Event(4, {"\"id\": \"ann@test.example\"", "\"text\": \"hello ben\""})));
        // Sent once ben has ann's message, so the switchboard already stands and the reply should
        // use it instead of asking for another.
        ben.Command("send msn ann@test.example hello ann");
        EXPECT_TRUE(
            ann.WaitForLine(Event(4, {"\"id\": \"ben@test.example\"", "\"text\": \"hello ann\""})));

        // One switchboard carried both ways: the invitation was answered with its whole id.
        EXPECT_EQ(service.With([](MsnPeer& p) { return p.invitations(); }), 1);
        // The failed call to ghost and the chat with ben. A reply over a switchboard of its own
        // would raise this to three.
        EXPECT_EQ(service.With([](MsnPeer& p) { return p.conversations(); }), 2);

        for (auto* cli : {&ann, &ben}) {
            cli->Command("quit");
            int exit_code = -1;
            EXPECT_TRUE(cli->WaitForExit(5000, &exit_code));
            EXPECT_EQ(exit_code, 0);
        }
    }
    EXPECT_TRUE(ann_passport.Finish());
    EXPECT_TRUE(ben_passport.Finish());
    const auto failures = service.With([](MsnPeer& p) { return p.failures(); });
    EXPECT_TRUE(failures.empty()) << failures.front();
}

// A refusal on a kept-open Passport connection is reported as soon as it arrives.
TEST(MsnCli, WrongPasswordIsReportedAtOnce) {
    const TestCertificateAuthority& authority = TestCertificateAuthority::Shared();
    ASSERT_TRUE(authority.Ready());
    MsnPeerServer service;
    ASSERT_TRUE(service.Listening());
    service.With([](MsnPeer& p) {
        p.AddAccount("cat@test.example", Friend("t=cat&p=3", "ann@test.example"));
    });
    ScriptedServer passport(authority.Trusted());
    // The server expects the same password that the settings hold, so the login request itself
    // matches the script; the refusal comes from the scripted answer. The final true keeps the
    // connection open after it.
    PassportPeer("cat@test.example", "wrong", kPassportChallenge)
        .Serve(passport, {{"/login2.srf", "127.0.0.1", PassportPeer::Refused(), true}});
    MsnCliFolders folders;
    {
        ::quillo::testing::CliProcess cat(
            QUILLO_CLI_PATH, folders.Make(service, "cat@test.example", "wrong", passport.Port()));
        ASSERT_TRUE(cat.Started());
        cat.Command("start msn");
        EXPECT_TRUE(cat.WaitForLine(Event(40)));
        // Event 40 has been seen by now, and a refused login must not have been announced as a
        // sign-in before it.
        for (const std::string& line : cat.Lines())
            EXPECT_EQ(line.find("\"code\": 8,"), std::string::npos) << line;
        cat.Command("quit");
        EXPECT_TRUE(cat.WaitForExit(5000));
    }
    EXPECT_TRUE(passport.Finish());
}

// What the user is told when the Passport login server cannot be used: the fault event naming
// that server and the reason. A rejected certificate is not retried, and neither is a login
// server that never took the connection before the first sign-in.
TEST(MsnCli, PassportConnectionFaultsReachTheUserNamingTheLoginServer) {
    const TestCertificateAuthority& authority = TestCertificateAuthority::Shared();
    ASSERT_TRUE(authority.Ready());
    MsnPeerServer service;
    ASSERT_TRUE(service.Listening());
    service.With([](MsnPeer& p) {
        p.AddAccount("dan@test.example", Friend("t=dan&p=4", "ann@test.example"));
    });
    ScriptedServer other_name(authority.OtherHost());
    // The result of Accept is ignored and the script returns true, because a handshake broken off
    // by the client is the expected course here.
    other_name.Run([](ScriptedServer& s) {
        s.Accept();  // the client refuses the handshake
        return true;
    });
    // A loopback port that turns connections away; 0 means that none could be found.
    const uint16_t refusing = peers::RefusingLoopbackPort();
    ASSERT_NE(refusing, 0);
    // Each row leads to a different fault code: 132 for the rejected certificate, 130 for the
    // refused connection. The reason appears both inside the text and as a field of its own.
    const struct {
        const char* name;
        uint16_t port;
        int code;
        std::string text;
        std::string reason;
    } cases[] = {
        {"certificate for another name", other_name.Port(), 132,
         "the certificate of 127.0.0.1 was rejected (issued for another host)",
         "issued for another host"},
        {"connection refused", refusing, 130,
         "could not connect to 127.0.0.1:" + std::to_string(refusing) + " (connection refused)",
         "connection refused"},
    };
    MsnCliFolders folders;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::quillo::testing::CliProcess dan(
            QUILLO_CLI_PATH, folders.Make(service, "dan@test.example", "pw-d", c.port));
        ASSERT_TRUE(dan.Started());
        dan.Command("start msn");
        // All the parts must stand on the same line. The comma after the port prevents a longer
        // number that begins with the same digits from matching.
        EXPECT_TRUE(dan.WaitForLine(
            Event(c.code, {"\"text\": \"" + c.text + "\"", "\"reason\": \"" + c.reason + "\"",
                           "\"host\": \"127.0.0.1\"", "\"port\": " + std::to_string(c.port) + ",",
                           "\"retried\": 0"})));
        dan.Command("quit");
        EXPECT_TRUE(dan.WaitForExit(5000));
        // Read after the exit, so a late retry or sign-in would be among the lines. Neither code 8
        // nor code 131 may follow a fault that is reported with "retried" 0.
        for (const std::string& line : dan.Lines()) {
            EXPECT_EQ(line.find("\"code\": 8,"), std::string::npos) << line;
            EXPECT_EQ(line.find("\"code\": 131,"), std::string::npos) << line;
        }
    }
    // Only the certificate case has a server to wait for; nothing accepts connections on the
    // refusing port.
    EXPECT_TRUE(other_name.Finish());
}

}  // namespace
}  // namespace quillo::msn
#endif
