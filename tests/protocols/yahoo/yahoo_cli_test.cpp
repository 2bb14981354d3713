// quillo-cli signs in to the scripted Yahoo server on 127.0.0.1: the first buddy list brings
// event SignedIn, the contacts arrive with their groups and presence, and a message goes each way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/peers/scripted_server.h"
#include "tests/peers/ymsg_tcp_peer.h"
#include "tests/support/cli_process.h"

namespace quillo::testing {
namespace {

using ::testing::HasSubstr;

// The arguments left out are empty strings, which find locates at position 0, so they match any
// line. The order of the parts within the line does not matter.
bool Has(const std::string& line, const std::string& a, const std::string& b = "",
         const std::string& c = "") {
    return line.find(a) != std::string::npos && line.find(b) != std::string::npos &&
           line.find(c) != std::string::npos;
}

// Gives each test its own directory for the settings file and removes it afterwards.
class YahooCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // This has to be a writable array, since mkdtemp replaces the six X characters in place.
        char pattern[] = "/tmp/quillo-yahoo-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, and then no directory was made.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // The stream closes when the function returns, so the settings are on disk before the client
    // is started.
    void WriteConfig(uint16_t port, const peers::YmsgPeerScript& script) const {
        std::ofstream file(dir_ + "/quillo.cfg", std::ios::binary);
        // The settings file ends each key:value line with a carriage return.
        file << "Yahoo_host:127.0.0.1\rYahoo_port:" << port << "\rYahoo_login:" << script.login
             << "\rYahoo_passwd:" << script.password << "\rYahoo_status:1\rAttempts:0\r";
    }

    std::string dir_;
};

TEST_F(YahooCliTest, SignsInListsContactsAndTalks) {
    peers::YmsgPeerScript script;
    script.plan = {{0x0B, 0xAD, 0xF0, 0x0D}, 3, 777};
    peers::YmsgScriptedServer ymsg(script);
    ymsg.on_login = [](peers::YmsgScriptedServer& s) {
        s.PushBuddyList("Friends:amy,Bob\nWork:carl\n", {9});
        s.PushPresence("amy", "99", "1", "at lunch");
        s.PushPresence("carl", "2");
        s.PushMessage("amy", "<FADE #ff0000,#0000ff>hello</FADE> there");
    };
    ymsg.on_packet = [](peers::YmsgScriptedServer& s, const peers::YmsgPeerPacket& p) {
        // Field 5 is the contact the client wrote to, so the echo appears to come from that
        // contact: "hi amy" to amy returns as "got: hi amy".
        if (p.service == 6) s.PushMessage(p.Value("5"), "got: " + p.Value("14"));
    };
    peers::ScriptedServer tcp;
    // The script serves packets until one of service 6, the client's message, has come in, and
    // then holds the connection open until the client closes it. Without that wait the connection
    // could end while the test still asks for contacts.
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        return peers::ServeYmsg(
                   c, ymsg,
                   [](const peers::YmsgScriptedServer& s) { return !s.ReceivedOf(6).empty(); }) &&
               c.WaitForClose();
    });
    WriteConfig(tcp.Port(), script);

    CliProcess cli(QUILLO_CLI_PATH, dir_);
    ASSERT_TRUE(cli.Started());
    ASSERT_TRUE(cli.Command("start yahoo"));
    auto event = [](int code) {
        return [code](const std::string& line) {
            // The comma after the number keeps code 8 from matching 80 or 81.
            return Has(line, "\"code\": " + std::to_string(code) + ",", "\"service\": 4");
        };
    };
    ASSERT_TRUE(cli.WaitForLine(event(8)));
    ASSERT_TRUE(cli.WaitForLine(
        [](const std::string& l) { return Has(l, "\"code\": 4,", "hello there"); }));
    ASSERT_TRUE(cli.Command("send yahoo amy \"hi amy\""));
    ASSERT_TRUE(cli.WaitForLine(
        [](const std::string& l) { return Has(l, "\"code\": 4,", "got: hi amy"); }));
    ASSERT_TRUE(cli.Command("contacts yahoo"));
    // Waiting for the reply before sending quit makes sure the line is there for the checks below.
    ASSERT_TRUE(cli.WaitForLine([](const std::string& l) { return Has(l, "\"contacts\""); }));
    ASSERT_TRUE(cli.Command("quit"));
    int exit_code = -1;
    EXPECT_TRUE(cli.WaitForExit(10000, &exit_code));
    EXPECT_EQ(exit_code, 0);
    EXPECT_TRUE(tcp.Finish());
    EXPECT_TRUE(ymsg.Problems().empty());

    std::string contacts_line;
    bool amy_added = false;
    bool carl_busy = false;
    bool amy_away = false;
    // Goes through the whole output after the client has ended, so it does not matter when each
    // event was printed. The |= keeps an earlier match when later lines do not fit.
    for (const std::string& line : cli.Lines()) {
        amy_added |= Has(line, "\"code\": 2,", "\"id\": \"amy\"", "\"group\": \"Friends\"");
        carl_busy |= Has(line, "\"code\": 5,", "\"id\": \"carl\"", "\"status\": 2");
        amy_away |= Has(line, "\"code\": 5,", "\"id\": \"amy\"", "at lunch");
        if (Has(line, "\"contacts\"")) contacts_line = line;
    }
    EXPECT_TRUE(amy_added);
    EXPECT_TRUE(carl_busy);
    EXPECT_TRUE(amy_away);
    // The three are amy, bob and carl.
    EXPECT_THAT(contacts_line, HasSubstr("\"count\": 3"));
    EXPECT_THAT(contacts_line, HasSubstr("\"group\": \"Work\""));
}

}  // namespace
}  // namespace quillo::testing
