// The real quillo-cli program signing in to the scripted OSCAR service over loopback sockets,
// each instance with a settings folder of its own that holds the ICQ account.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/oscar_peer_server.h"
#include "tests/support/cli_process.h"

namespace quillo::oscar::test {
namespace {

constexpr int kWaitMs = 10000;

using quillo::testing::CliProcess;

// The first output line (read so far or arriving in time) that holds every piece.
std::optional<std::string> LineWith(CliProcess& cli, const std::vector<std::string>& pieces) {
    const auto holds = [&](const std::string& line) {
        return std::all_of(pieces.begin(), pieces.end(),
                           [&](const std::string& p) { return line.find(p) != std::string::npos; });
    };
    for (const std::string& line : cli.Lines())
        if (holds(line)) return line;
    std::optional<std::string> found;
    cli.WaitForLine(
        [&](const std::string& line) {
            if (holds(line)) found = line;
            return found.has_value();
        },
        kWaitMs);
    return found;
}

// Quits the program and waits for it: its exit code, -1 when it did not end in time.
int Quit(CliProcess& cli) {
    cli.Command("quit");
    cli.CloseInput();
    int code = -1;
    return cli.WaitForExit(kWaitMs, &code) ? code : -1;
}

class CliOverOscar : public ::testing::Test {
  protected:
    void TearDown() override {
        for (const std::string& failure :
             server.Read([](const peers::OscarPeer& p) { return p.failures(); }))
            ADD_FAILURE() << "the scripted service found: " << failure;
        for (const std::string& folder : folders_) std::filesystem::remove_all(folder);
    }

    // A quillo-cli whose settings hold the ICQ account (the password in clear, as a settings file
    // may carry it) pointed at the authorisation server.
    std::unique_ptr<CliProcess> Cli(std::string_view login,
                                    const std::vector<std::string>& extra = {}) {
        char pattern[] = "/tmp/quillo-oscar-cli-XXXXXX";
        if (mkdtemp(pattern) == nullptr) return nullptr;
        folders_.emplace_back(pattern);
        std::ofstream config(folders_.back() + "/quillo.cfg", std::ios::binary);
        config << "ICQ_login:" << login
               << "\rICQ_passwd:pw\rICQ_host:127.0.0.1\rICQ_port:" << server.AuthPort()
               << "\rCodepage:1252\r";
        config.close();
        return std::make_unique<CliProcess>(QUILLO_CLI_PATH, folders_.back(), extra);
    }
    // Starts the account and waits for its sign-in event and the end of the sign-on.
    ::testing::AssertionResult SignIn(CliProcess& cli, const std::string& login) {
        if (!cli.Command("start icq"))
            return ::testing::AssertionFailure() << "the program does not take input";
        if (!LineWith(cli, {"\"code\": 8,", "\"service\": 1"}))
            return ::testing::AssertionFailure() << login << " printed no sign-in event";
        if (!server.WaitUntil([&](peers::OscarPeer& p) { return p.SignOnSettled(login); }, kWaitMs))
            return ::testing::AssertionFailure() << login << " did not finish the sign-on";
        return ::testing::AssertionSuccess();
    }
    peers::OscarPeerList ServerList(std::string_view login) {
        return server.Read([&](const peers::OscarPeer& p) { return *p.ListOf(login); });
    }

    peers::OscarPeerServer server;

  private:
    std::vector<std::string> folders_;
};

TEST_F(CliOverOscar, TwoProgramsSignInAndExchangeMessagesBothWays) {
    server.With([](peers::OscarPeer& p) {
        p.AddAccount("111111", "pw", true);
        p.AddAccount("222222", "pw", true);
        p.ListOf("111111")->AddContact("Friends", "222222", "Bee");
    });
    auto one = Cli("111111");
    auto two = Cli("222222");
    ASSERT_TRUE(one && one->Started() && two && two->Started());
    ASSERT_TRUE(SignIn(*one, "111111"));
    ASSERT_TRUE(SignIn(*two, "222222"));
    // The first program sees the second one arrive, with its UTF-8 capability.
    ASSERT_TRUE(
        LineWith(*one, {"\"code\": 5,", "\"id\": \"222222\"", "\"status\": 1,", "\"flags\": 6,"}));

    ASSERT_TRUE(
        one->Command("send icq 222222 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 from one"));
    const auto at_two = LineWith(*two, {"\"code\": 4,", "\"id\": \"111111\""});
    ASSERT_TRUE(at_two);
    EXPECT_THAT(*at_two,
                ::testing::HasSubstr(
                    "\"text\": \"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 from one\""));

    ASSERT_TRUE(two->Command("send icq 111111 caf\xC3\xA9 from two"));
    const auto at_one = LineWith(*one, {"\"code\": 4,", "\"id\": \"222222\""});
    ASSERT_TRUE(at_one);
    EXPECT_THAT(*at_one, ::testing::HasSubstr("\"text\": \"caf\xC3\xA9 from two\""));

    // Rendezvous to the contact that announced UTF-8; plain in the code page the other way.
    const auto relayed = server.Read([](const peers::OscarPeer& p) { return p.relayed(); });
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].channel, 2);
    EXPECT_EQ(relayed[1].channel, 1);
    EXPECT_EQ(relayed[1].text, "caf\xE9 from two");

    EXPECT_EQ(Quit(*one), 0);
    EXPECT_EQ(Quit(*two), 0);
}

TEST_F(CliOverOscar, AProgramAddsRenamesAndRemovesAContact) {
    server.With([](peers::OscarPeer& p) {
        p.AddAccount("111111", "pw", true);
        p.ListOf("111111")->AddGroup("Friends");
    });
    auto cli = Cli("111111");
    ASSERT_TRUE(cli && cli->Started());
    ASSERT_TRUE(SignIn(*cli, "111111"));
    const auto has = [&](std::string_view name) {
        for (const auto& c : ServerList("111111").Contacts())
            if (c.name == name) return std::optional(c);
        return std::optional<peers::OscarPeerList::Contact>();
    };

    ASSERT_TRUE(cli->Command("add icq 444444 Four Friends"));
    const auto added = LineWith(*cli, {"\"code\": 2,", "\"id\": \"444444\""});
    ASSERT_TRUE(added);
    EXPECT_THAT(*added, ::testing::HasSubstr("\"group\": \"Friends\""));
    // The add ends with the members update's result: the next change must not start before.
    ASSERT_TRUE(server.WaitUntil([&](peers::OscarPeer& p) { return p.edit_ends() == 1; }, kWaitMs));
    ASSERT_TRUE(has("444444"));
    EXPECT_EQ(has("444444")->alias, "Four");
    EXPECT_EQ(has("444444")->group, "Friends");

    ASSERT_TRUE(cli->Command("rename icq 444444 Quatre"));
    ASSERT_TRUE(LineWith(*cli, {"\"code\": 16,", "\"id\": \"444444\"", "\"name\": \"Quatre\""}));
    EXPECT_EQ(has("444444")->alias, "Quatre");
    EXPECT_FALSE(has("444444")->awaiting)
        << "added without authorisation, renamed without the waiting mark";

    ASSERT_TRUE(cli->Command("remove icq 444444"));
    ASSERT_TRUE(LineWith(*cli, {"\"code\": 3,", "\"id\": \"444444\""}));
    ASSERT_TRUE(server.WaitUntil([&](peers::OscarPeer& p) { return p.edit_ends() == 2; }, kWaitMs));
    EXPECT_FALSE(has("444444"));
    EXPECT_EQ(server.Read([](const peers::OscarPeer& p) { return p.list_results(); }),
              (std::vector<uint16_t>(6, 0)));  // privacy, add, members, rename, delete, members

    EXPECT_EQ(Quit(*cli), 0);
    for (const std::string& line : cli->Lines())
        EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("\"error\"")));
}

// A main server that takes its time between the cookie and the end of the sign-on: a message
// given while the program signs in waits for it, and one sent the moment event SignedIn arrives
// goes out at once; both arrive, in order.
TEST_F(CliOverOscar, MessagesGivenDuringASlowSignOnAreDelivered) {
    server.With([](peers::OscarPeer& p) {
        p.SetMessageOfTheDay(false);
        p.SetSignOnDelay(std::chrono::milliseconds(400));
        p.AddAccount("111111", "pw", true);
        p.AddAccount("222222", "pw", true);
    });
    auto one = Cli("111111");
    auto two = Cli("222222");
    ASSERT_TRUE(one && one->Started() && two && two->Started());
    ASSERT_TRUE(SignIn(*two, "222222"));

    ASSERT_TRUE(one->Command("start icq"));
    ASSERT_TRUE(one->Command("send icq 222222 typed while signing in"));
    ASSERT_TRUE(LineWith(*one, {"\"code\": 8,", "\"service\": 1"}));
    ASSERT_TRUE(one->Command("send icq 222222 sent on signed in"));

    ASSERT_TRUE(LineWith(*two, {"\"code\": 4,", "\"text\": \"sent on signed in\""}));
    const auto relayed = server.Read([](const peers::OscarPeer& p) { return p.relayed(); });
    ASSERT_EQ(relayed.size(), 2u);
    EXPECT_EQ(relayed[0].text, "typed while signing in");
    EXPECT_EQ(relayed[1].text, "sent on signed in");
    for (const std::string& line : one->Lines())
        EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("\"code\": 100,")));
    EXPECT_EQ(Quit(*one), 0);
    EXPECT_EQ(Quit(*two), 0);
}

// Without a history (and so without an outbox) a sign-on that fails hands back what waited for
// it, each message as event MessageNotSent with its reason.
TEST_F(CliOverOscar, ARefusedSignOnReturnsTheWaitingMessages) {
    server.With([](peers::OscarPeer& p) { p.AddAccount("111111", "another password", true); });
    auto cli = Cli("111111", {"--no-history"});
    ASSERT_TRUE(cli && cli->Started());
    ASSERT_TRUE(cli->Command("start icq"));
    ASSERT_TRUE(cli->Command("send icq 222222 first words"));
    ASSERT_TRUE(cli->Command("send icq 333333 second words"));
    const auto first = LineWith(*cli, {"\"code\": 100,", "\"id\": \"222222\""});
    ASSERT_TRUE(first);
    EXPECT_THAT(*first, ::testing::HasSubstr("\"text\": \"first words\""));
    EXPECT_THAT(*first, ::testing::HasSubstr("\"reason\": 2"));
    ASSERT_TRUE(LineWith(*cli, {"\"code\": 100,", "\"text\": \"second words\""}));
    ASSERT_TRUE(LineWith(*cli, {"\"code\": 40,"}));
    EXPECT_EQ(Quit(*cli), 0);
}

TEST_F(CliOverOscar, TypingBothWaysAcknowledgementsAndUnreadCounts) {
    server.With([](peers::OscarPeer& p) {
        p.AddAccount("111111", "pw", true);
        p.AddAccount("222222", "pw", true);
        p.ListOf("111111")->AddContact("Friends", "222222", "Bee");
        p.ListOf("222222")->AddContact("Friends", "111111", "Ay");
    });
    auto one = Cli("111111");
    auto two = Cli("222222");
    ASSERT_TRUE(one && one->Started() && two && two->Started());
    ASSERT_TRUE(SignIn(*one, "111111"));
    ASSERT_TRUE(SignIn(*two, "222222"));

    ASSERT_TRUE(one->Command("typing icq 222222"));
    ASSERT_TRUE(LineWith(*two, {"\"code\": 200,", "\"id\": \"111111\"", "\"chat_state\": 1"}));
    ASSERT_TRUE(two->Command("typing icq 111111"));
    ASSERT_TRUE(LineWith(*one, {"\"code\": 200,", "\"id\": \"222222\"", "\"chat_state\": 1"}));

    // The service acknowledges a delivered message; one to nobody comes back refused.
    ASSERT_TRUE(one->Command("send icq 222222 hello"));
    ASSERT_TRUE(LineWith(*one, {"\"code\": 201,", "\"local_id\": 1", "\"id\": \"222222\""}));
    ASSERT_TRUE(one->Command("send icq 999999 anybody?"));
    ASSERT_TRUE(LineWith(*one, {"\"code\": 202,", "\"local_id\": 2", "\"id\": \"999999\""}));

    // The second program counts the message as unread until its chat is read.
    ASSERT_TRUE(LineWith(*two, {"\"code\": 4,", "\"text\": \"hello\""}));
    ASSERT_TRUE(two->Command("contacts icq"));
    const auto listed = LineWith(*two, {"\"contacts\": "});
    ASSERT_TRUE(listed);
    EXPECT_THAT(*listed, ::testing::HasSubstr("\"id\": \"111111\""));
    EXPECT_THAT(*listed, ::testing::HasSubstr("\"unread\": 1, \"typing\": 0"));
    ASSERT_TRUE(two->Command("read icq 111111"));
    ASSERT_TRUE(two->Command("typing icq 111111"));  // a marker: its reply follows the read
    ASSERT_TRUE(two->Command("contacts icq"));
    const auto relisted = LineWith(*two, {"\"contacts\": ", "\"unread\": 0"});
    EXPECT_TRUE(relisted);

    EXPECT_EQ(Quit(*one), 0);
    EXPECT_EQ(Quit(*two), 0);
}

// With the outbox they stay queued for the next sign-in instead.
TEST_F(CliOverOscar, ARefusedSignOnLeavesTheMessagesInTheOutbox) {
    server.With([](peers::OscarPeer& p) { p.AddAccount("111111", "another password", true); });
    auto cli = Cli("111111");
    ASSERT_TRUE(cli && cli->Started());
    ASSERT_TRUE(cli->Command("start icq"));
    ASSERT_TRUE(cli->Command("send icq 222222 first words"));
    ASSERT_TRUE(LineWith(*cli, {"\"code\": 240,", "\"text\": \"first words\""}));
    ASSERT_TRUE(LineWith(*cli, {"\"code\": 40,"}));
    ASSERT_TRUE(cli->Command("outbox icq"));
    const auto listed = LineWith(*cli, {"\"outbox\": "});
    ASSERT_TRUE(listed);
    EXPECT_THAT(*listed, ::testing::HasSubstr("\"state\": \"queued\""));
    EXPECT_THAT(*listed, ::testing::HasSubstr("first words"));
    for (const std::string& line : cli->Lines())
        EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr("\"code\": 100,")));
    EXPECT_EQ(Quit(*cli), 0);
}

}  // namespace
}  // namespace quillo::oscar::test
