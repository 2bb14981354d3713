// quillo-cli keeps the messages of a real Yahoo session with the scripted server: received and
// sent ones land in the history file with their times and states, a new run lists and finds
// them, and --no-history keeps nothing new.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/history/history_database.h"
#include "tests/peers/scripted_server.h"
#include "tests/peers/ymsg_tcp_peer.h"
#include "tests/support/cli_process.h"

namespace quillo::testing {
namespace {

// True when the line contains each piece, in whatever order they appear; an empty list matches any
// line.
bool Has(const std::string& line, const std::vector<std::string>& pieces) {
    for (const std::string& piece : pieces)
        if (line.find(piece) == std::string::npos) return false;
    return true;
}

// The pieces are copied into the returned function, because the caller's temporary list may be
// gone by the time a line is tested.
auto LineWith(const std::vector<std::string>& pieces) {
    return [pieces](const std::string& line) { return Has(line, pieces); };
}

// Gives each test its own folder, shared by the program runs and the direct database checks within
// that test. This is how one run's messages become visible to the next. The script supplies the
// login both to the scripted server and to the configuration file, so the two agree.
class CliHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillo-history-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        script_.plan = {{0x0B, 0xAD, 0xF0, 0x0D}, 3, 777};
    }
    void TearDown() override {
        // The folder name stays empty if mkdtemp failed, and then there is nothing to remove.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    // Called again for each server, since the port differs from one to the next. Entries end in a
    // carriage return alone, and binary mode keeps them as written.
    void WriteConfig(uint16_t port) const {
        std::ofstream file(dir_ + "/quillo.cfg", std::ios::binary);
        file << "Yahoo_host:127.0.0.1\rYahoo_port:" << port << "\rYahoo_login:" << script_.login
             << "\rYahoo_passwd:" << script_.password << "\rYahoo_status:1\rAttempts:0\r";
    }
    std::string HistoryPath() const { return dir_ + "/data/Quillo/history.sqlite"; }

    // One run: signs in, receives `greeting` from amy, sends "hi amy" and receives the echo.
    void TalkWithAmy(const std::string& greeting, const std::vector<std::string>& extra = {}) {
        // Declared before the TCP server, whose handler refers to it, so it is destroyed after
        // that server.
        peers::YmsgScriptedServer ymsg(script_);
        ymsg.on_login = [greeting](peers::YmsgScriptedServer& s) {
            s.PushBuddyList("Friends:amy\n", {9});
            s.PushMessage("amy", greeting);
        };
        ymsg.on_packet = [](peers::YmsgScriptedServer& s, const peers::YmsgPeerPacket& p) {
            // The server answers in the name of the person addressed: "hi amy" sent to amy comes
            // back from amy as "got: hi amy".
            if (p.service == 6) s.PushMessage(p.Value("5"), "got: " + p.Value("14"));
        };
        peers::ScriptedServer tcp;
        // The session part ends once a message packet has arrived. Waiting for the close then
        // keeps the connection open until the program quits, so the echo is not cut off.
        tcp.Serve([&ymsg](peers::PeerConnection& c) {
            return peers::ServeYmsg(c, ymsg,
                                    [](const peers::YmsgScriptedServer& s) {
                                        return !s.ReceivedOf(6).empty();
                                    }) &&
                   c.WaitForClose();
        });
        // The program is started after this, so it finds the finished file with the right port.
        WriteConfig(tcp.Port());
        CliProcess cli(QUILLO_CLI_PATH, dir_, extra);
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(cli.Command("start yahoo"));
        // Waiting for the greeting before sending, and for the echo before quitting, fixes the
        // order of the three kept messages: greeting, reply, echo. Tests that read them by
        // position rely on it.
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 4,", greeting})));
        ASSERT_TRUE(cli.Command("send yahoo amy \"hi amy\""));
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 4,", "got: hi amy"})));
        ASSERT_TRUE(cli.Command("quit"));
        int exit_code = -1;
        EXPECT_TRUE(cli.WaitForExit(10000, &exit_code));
        EXPECT_EQ(exit_code, 0);
        EXPECT_TRUE(tcp.Finish());
    }

    // A run without a session: the commands' output up to the line that ends the listing.
    std::vector<std::string> Ask(const std::string& command, const std::string& end) {
        // Uses EXPECT because the ASSERT macros return without a value and do not compile in a
        // function that returns one. The end line is awaited before the input is closed, so the
        // answer is complete.
        CliProcess cli(QUILLO_CLI_PATH, dir_);
        EXPECT_TRUE(cli.Started());
        EXPECT_TRUE(cli.Command(command));
        EXPECT_TRUE(cli.WaitForLine(LineWith({end})));
        cli.CloseInput();
        EXPECT_TRUE(cli.WaitForExit(10000));
        return cli.Lines();
    }

    std::string dir_;
    peers::YmsgPeerScript script_;
};

TEST_F(CliHistoryTest, MessagesOfASessionAreKeptWithTimesAndStatesAndShownByTheNextRun) {
    TalkWithAmy("Ça va? Привет!");

    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(HistoryPath()));
    // The entries come back oldest first, although the newest ones are selected.
    const std::vector<history::HistoryEntry> kept = db.Latest({4, "amy", ""}, 10);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].text, "Ça va? Привет!");
    EXPECT_EQ(kept[0].direction, history::Direction::kIn);
    EXPECT_EQ(kept[1].text, "hi amy");
    EXPECT_EQ(kept[1].direction, history::Direction::kOut);
    EXPECT_EQ(kept[1].state, history::DeliveryState::kSent);
    // An outgoing message has no receive time, so the field stays 0; the loop below compares the
    // two times for incoming entries alone.
    EXPECT_EQ(kept[1].received_ms, 0);
    EXPECT_EQ(kept[2].text, "got: hi amy");
    for (const history::HistoryEntry& entry : kept) {
        EXPECT_EQ(entry.account, script_.login);
        EXPECT_GT(entry.sent_ms, 1'600'000'000'000);  // a real time, not zero
        if (entry.direction == history::Direction::kIn) {
            EXPECT_GE(entry.received_ms, entry.sent_ms);
        }
    }
    EXPECT_LE(kept[0].sent_ms, kept[1].sent_ms);
    EXPECT_LE(kept[1].sent_ms, kept[2].sent_ms);

    const std::vector<std::string> listed = Ask("history yahoo amy", "history_end");
    // Three messages and the closing line make at least four; checked with ASSERT because the
    // lines are then read by index.
    ASSERT_GE(listed.size(), 4u);
    EXPECT_TRUE(Has(listed[0], {"\"direction\": \"in\"", "\"text\": \"Ça va? Привет!\""}));
    EXPECT_TRUE(Has(listed[1], {"\"direction\": \"out\"", "\"state\": \"sent\"", "hi amy"}));
    EXPECT_TRUE(Has(listed[2], {"got: hi amy"}));
    EXPECT_TRUE(Has(listed[3], {"\"history_end\": 3"}));

    // The query is in lower case and the message has a capital letter, so matching must ignore
    // case beyond ASCII too.
    const std::vector<std::string> found = Ask("search привет yahoo amy", "search_end");
    ASSERT_GE(found.size(), 2u);
    // "Привет" is 12 bytes from byte 8 (after "Ça va? ").
    EXPECT_TRUE(Has(found[0], {"Привет", "\"marks\": [[8, 20]]"}));
    EXPECT_TRUE(Has(found[1], {"\"search_end\": 1"}));
    // A plain "ca" has to find "Ça", so accents are ignored along with case.
    EXPECT_TRUE(Has(Ask("search ca", "search_end").back(), {"\"search_end\": 1"}));
}

TEST_F(CliHistoryTest, NoHistoryKeepsNothingNewButTheOldStaysReadable) {
    TalkWithAmy("first run");
    TalkWithAmy("second run", {"--no-history"});
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(HistoryPath()));
    // The first run leaves three messages: greeting, reply and echo. The second exchanges three
    // more without storing them, so the count stays at 3.
    EXPECT_EQ(db.Count(), 3);
    EXPECT_TRUE(Has(Ask("history yahoo amy 1", "history_end")[0], {"got: hi amy"}));
}

TEST_F(CliHistoryTest, ClearAndExportWorkFromTheCommandLine) {
    TalkWithAmy("to be exported");
    const std::string file = dir_ + "/amy.txt";
    const std::vector<std::string> exported =
        Ask("export text " + file + " yahoo amy", "\"exported\"");
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Incoming lines carry the contact's name after "<<", outgoing ones the account's login after
    // ">>".
    EXPECT_NE(text.find("<< amy: to be exported\n"), std::string::npos) << text;
    EXPECT_NE(text.find(">> " + script_.login + ": hi amy\n"), std::string::npos) << text;
    // The whole permission set is compared, so the test fails if group or others gain access to
    // the exported conversation.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Ask("clear yahoo amy", "\"cleared\"");
    // A fresh process does the listing, so the 0 shows that the messages are gone from the file,
    // not just from the memory of the run that cleared them.
    EXPECT_TRUE(Has(Ask("history yahoo amy", "history_end").back(), {"\"history_end\": 0"}));
}

TEST_F(CliHistoryTest, MessagesQueuedBeforeAKillGoOutOnceInOrderAfterTheNextSignIn) {
    {
        // A server that never answers: the session stays signing in.
        peers::ScriptedServer silent;
        silent.Serve([](peers::PeerConnection& c) { return c.WaitForClose(); });
        WriteConfig(silent.Port());
        CliProcess cli(QUILLO_CLI_PATH, dir_);
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(cli.Command("start yahoo"));
        ASSERT_TRUE(cli.Command("send yahoo amy one"));
        ASSERT_TRUE(cli.Command("send yahoo amy two"));
        // Commands are handled in order, so the line for "two" shows that "one" was taken as well.
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 240,", "two"})));
        ASSERT_TRUE(cli.Command("outbox yahoo"));
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"outbox_end\": 2"})));
        // Leaving the block kills the program (SIGKILL) with both messages queued.
    }
    // This run never starts a session, so the list comes from disk. It also shows that the queue
    // survived the kill, oldest message first.
    EXPECT_TRUE(Has(Ask("outbox", "outbox_end")[0], {"\"state\": \"queued\"", "one"}));

    peers::YmsgScriptedServer ymsg(script_);
    ymsg.on_login = [](peers::YmsgScriptedServer& s) { s.PushBuddyList("Friends:amy\n", {9}); };
    ymsg.on_packet = [](peers::YmsgScriptedServer& s, const peers::YmsgPeerPacket& p) {
        if (p.service == 6) s.PushMessage(p.Value("5"), "got: " + p.Value("14"));
    };
    peers::ScriptedServer tcp;
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        // Serving goes on until three messages have come in. Stopping at the first, as in the
        // other tests, would miss the rest of the queue.
        return peers::ServeYmsg(c, ymsg,
                                [](const peers::YmsgScriptedServer& s) {
                                    return s.ReceivedOf(6).size() >= 3;
                                }) &&
               c.WaitForClose();
    });
    WriteConfig(tcp.Port());
    {
        CliProcess cli(QUILLO_CLI_PATH, dir_);
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(cli.Command("start yahoo"));
        // The echo of "two" shows that the queue has been sent, so "three" cannot overtake it.
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 4,", "got: two"})));
        // One typed now follows them: had any gone twice, the server would count four.
        ASSERT_TRUE(cli.Command("send yahoo amy three"));
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 4,", "got: three"})));
        ASSERT_TRUE(cli.Command("quit"));
        EXPECT_TRUE(cli.WaitForExit(10000));
    }
    EXPECT_TRUE(tcp.Finish());
    std::vector<std::string> texts;
    // Read after Finish, when the server has stopped adding packets. Comparing the full list
    // checks order, loss and repetition at once.
    for (const peers::YmsgPeerPacket& p : ymsg.ReceivedOf(6)) texts.push_back(p.Value("14"));
    EXPECT_EQ(texts, (std::vector<std::string>{"one", "two", "three"}));
    // With nothing queued, the closing line is also the first line.
    EXPECT_TRUE(Has(Ask("outbox", "outbox_end")[0], {"\"outbox_end\": 0"}));
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(HistoryPath()));
    // Being sent late must update the stored entries from queued to sent; the echoes are skipped
    // because they are incoming.
    for (const history::HistoryEntry& entry : db.Latest({4, "amy", ""}, 10))
        if (entry.direction == history::Direction::kOut) {
            EXPECT_EQ(entry.state, history::DeliveryState::kSent) << entry.text;
        }
}

TEST_F(CliHistoryTest, AQueuedMessageOlderThanTheLimitIsMarkedFailedNotSent) {
    // No program run has created the data folder yet, and the test opens the database there first.
    std::filesystem::create_directories(dir_ + "/data/Quillo");
    {
        // The queued message is written straight into the database instead of waiting for one to
        // age. The block closes the database before the program opens the same file.
        history::HistoryDatabase db;
        ASSERT_TRUE(db.Open(HistoryPath()));
        history::HistoryEntry stale;
        stale.service = 4;
        stale.account = script_.login;
        stale.contact = "amy";
        stale.direction = history::Direction::kOut;
        // Eight days back, 192 hours, which must be past the limit for queued messages.
        stale.sent_ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(
                (std::chrono::system_clock::now() - std::chrono::hours(24 * 8)).time_since_epoch())
                .count();
        stale.text = "stale words";
        stale.state = history::DeliveryState::kQueued;
        std::vector<history::HistoryEntry> one{stale};
        ASSERT_TRUE(db.Append(one));
    }
    peers::YmsgScriptedServer ymsg(script_);
    ymsg.on_login = [](peers::YmsgScriptedServer& s) { s.PushBuddyList("Friends:amy\n", {9}); };
    ymsg.on_packet = [](peers::YmsgScriptedServer& s, const peers::YmsgPeerPacket& p) {
        if (p.service == 6) s.PushMessage(p.Value("5"), "got: " + p.Value("14"));
    };
    peers::ScriptedServer tcp;
    tcp.Serve([&ymsg](peers::PeerConnection& c) {
        return peers::ServeYmsg(
                   c, ymsg,
                   [](const peers::YmsgScriptedServer& s) { return !s.ReceivedOf(6).empty(); }) &&
               c.WaitForClose();
    });
    WriteConfig(tcp.Port());
    {
        CliProcess cli(QUILLO_CLI_PATH, dir_);
        ASSERT_TRUE(cli.Started());
        ASSERT_TRUE(cli.Command("start yahoo"));
        // The failure has to be reported before the fresh message is typed, so the old one has
        // been dealt with by then.
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 100,", "stale words", "\"reason\": 3"})));
        ASSERT_TRUE(cli.Command("send yahoo amy fresh"));
        ASSERT_TRUE(cli.WaitForLine(LineWith({"\"code\": 4,", "got: fresh"})));
        ASSERT_TRUE(cli.Command("quit"));
        EXPECT_TRUE(cli.WaitForExit(10000));
    }
    EXPECT_TRUE(tcp.Finish());
    const std::vector<peers::YmsgPeerPacket> received = ymsg.ReceivedOf(6);
    // One packet in total: the stale text never reached the server, and its failure did not hold
    // up the next message.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].Value("14"), "fresh");
    history::HistoryDatabase db;
    ASSERT_TRUE(db.Open(HistoryPath()));
    // The conversation now holds the stale message, "fresh" and its echo. Skipping the two newest
    // and taking one leaves the stale entry, which stays in the history marked as failed instead
    // of being deleted.
    const std::vector<history::HistoryEntry> kept = db.Latest({4, "amy", ""}, 1, 2);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].text, "stale words");
    EXPECT_EQ(kept[0].state, history::DeliveryState::kFailed);
}

}  // namespace
}  // namespace quillo::testing
