// The real quillo-cli signs in to the scripted MSN service and prints what the session reports.
#ifdef QUILLO_CLI_PATH
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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
    account.contacts = {
        {"bob@test.example", "Bob B", "guid-bob", 11, "10", "NLN", "On the road"},
        {"carol@test.example", "Carol", "guid-carol", 3, "20", "", ""},
        {"erin@test.example", "Erin", "", 8, "", "", ""},
    };
    service.With([&](MsnPeer& p) { p.AddAccount("cli@test.example", account); });
    ScriptedServer passport(authority.Trusted());
    PassportPeer("cli@test.example", "pw",
                 "lc=1033,id=507,tw=40,fs=1,ru=http%3A%2F%2Fmessenger%2Emsn%2Ecom,"
                 "ct=1062764229,kpp=1,kv=5,ver=2.1.0173.1,tpf=43f8a4c8ed940c04e3740be46c4d1619")
        .Serve(passport, {{"/login2.srf", "127.0.0.1", PassportPeer::Ticket("t=cli&p=3")}});

    char pattern[] = "/tmp/quillo-msn-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string config = pattern;
    {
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
        EXPECT_TRUE(cli.WaitForLine(Event(8), 3000));
        EXPECT_TRUE(
            cli.WaitForLine(Event(2, {"\"id\": \"bob@test.example\"", "\"group\": \"Friends\""})));
        EXPECT_TRUE(
            cli.WaitForLine(Event(2, {"\"id\": \"carol@test.example\"", "\"group\": \"Family\""})));
        EXPECT_TRUE(cli.WaitForLine(Event(12, {"\"id\": \"erin@test.example\""})));
        EXPECT_TRUE(cli.WaitForLine(Event(5, {"\"id\": \"bob@test.example\"", "\"status\": 1"})));
        EXPECT_TRUE(cli.WaitForLine(
            Event(75, {"\"id\": \"bob@test.example\"", "\"status_text\": \"On the road\""})));
        cli.Command("block msn carol@test.example");
        EXPECT_TRUE(
            cli.WaitForLine(Event(28, {"\"id\": \"carol@test.example\"", "\"blocked\": 1"})));
        cli.Command("unblock msn carol@test.example");
        EXPECT_TRUE(
            cli.WaitForLine(Event(29, {"\"id\": \"carol@test.example\"", "\"blocked\": 0"})));
        cli.Command("quit");
        int exit_code = -1;
        EXPECT_TRUE(cli.WaitForExit(5000, &exit_code));
        EXPECT_EQ(exit_code, 0);
        for (const std::string& line : cli.Lines())
            EXPECT_EQ(line.find("\"error\""), std::string::npos) << line;
    }
    EXPECT_TRUE(passport.Finish());
    const auto failures = service.With([](MsnPeer& p) { return p.failures(); });
    EXPECT_TRUE(failures.empty()) << failures.front();
    std::filesystem::remove_all(config);
}

}  // namespace
}  // namespace quillo::msn
#endif
