// quillo-cli writes every change soon after it is made, so that a client killed at any moment
// leaves a settings file that parses and holds, for each key, its old or its new value.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/storage/temp_folder.h"
#include "tests/support/cli_process.h"

namespace {

using quillo::testing::CliProcess;
using Settings = std::map<std::string, std::string>;

const char* const kServices[] = {"icq", "msn", "yahoo", "jabber"};
const char* const kStatusKeys[] = {"ICQ_status", "MSN_status", "Yahoo_status", "Jabber_status"};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The key:value lines of the file; false when some line is no such line.
bool Parse(const std::string& text, Settings& out) {
    out.clear();
    std::string line;
    std::istringstream lines(text);
    while (std::getline(lines, line, '\r')) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) return false;
        out[line.substr(0, colon)] = line.substr(colon + 1);
    }
    return !out.empty();
}

class CliSaveOnChangeTest : public ::testing::Test {
  protected:
    std::string File() const { return temp_.Path("quillo.cfg"); }

    // The settings as a clean run leaves them.
    Settings CleanRun() {
        {
            CliProcess cli(QUILLO_CLI_PATH, temp_.root());
            EXPECT_TRUE(cli.Started());
            cli.Command("quit");
            EXPECT_TRUE(cli.WaitForExit(10000));
        }
        Settings settings;
        EXPECT_TRUE(Parse(ReadFile(File()), settings));
        return settings;
    }

    // Waits (bounded) until the file holds value under key.
    bool FileHolds(const std::string& key, const std::string& value) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        Settings settings;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Parse(ReadFile(File()), settings) && settings[key] == value) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    quillo::testing::TempFolder temp_;
};

TEST_F(CliSaveOnChangeTest, ChangeIsOnDiskWhileTheClientRuns) {
    CleanRun();
    CliProcess cli(QUILLO_CLI_PATH, temp_.root());
    ASSERT_TRUE(cli.Started());
    cli.Command("status msn 3");
    EXPECT_TRUE(FileHolds("MSN_status", "3"));
    cli.Kill();
    Settings settings;
    ASSERT_TRUE(Parse(ReadFile(File()), settings));
    EXPECT_EQ(settings["MSN_status"], "3");
}

TEST_F(CliSaveOnChangeTest, PasswordsThatCannotBeReadOrStoredAreNamed) {
    // No keyring (the child has no session bus) and the key file's place is taken by a folder:
    // the stored MSN password cannot be read, the clear ICQ password of an older file cannot be
    // encrypted.
    const std::string stored = "enc1:" + std::string(60, 'A');
    {
        std::ofstream file(File(), std::ios::binary);
        file << "MSN_passwd:" << stored << "\rICQ_passwd:clear\r";
    }
    ASSERT_EQ(::mkdir(temp_.Path("quillo.key").c_str(), 0700), 0);
    CliProcess cli(QUILLO_CLI_PATH, temp_.root());
    ASSERT_TRUE(cli.Started());
    EXPECT_TRUE(cli.WaitForLine([](const std::string& line) {
        return line == R"({"error": "the stored MSN password could not be read"})";
    }));
    cli.Command("quit");
    EXPECT_TRUE(cli.WaitForLine([](const std::string& line) {
        return line.find(
                   "the password could not be stored safely and will be asked again next "
                   "time") != std::string::npos;
    }));
    EXPECT_TRUE(cli.WaitForExit(10000));
    Settings after;
    ASSERT_TRUE(Parse(ReadFile(File()), after));
    EXPECT_EQ(after["MSN_passwd"], stored);  // kept for a key that may come back
    EXPECT_EQ(after["ICQ_passwd"], "");      // never in clear
}

// 100 clients killed at random moments of a burst of status changes.
TEST_F(CliSaveOnChangeTest, KilledAnyMomentTheFileHoldsOldOrNewValues) {
    const Settings before = CleanRun();
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> moment_ms(0, 500);
    std::uniform_int_distribution<int> code(1, 5);
    std::set<std::string> codes_seen[4];
    for (std::set<std::string>& seen : codes_seen) seen.insert("1");
    int rounds_with_a_save = 0;

    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const std::string old_text = ReadFile(File());
        {
            CliProcess cli(QUILLO_CLI_PATH, temp_.root());
            ASSERT_TRUE(cli.Started());
            const auto kill_at =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(moment_ms(random));
            for (int sent = 0; sent < 150 && std::chrono::steady_clock::now() < kill_at; ++sent) {
                const int service = sent % 4;
                const std::string status = std::to_string(code(random));
                codes_seen[service].insert(status);
                cli.Command(std::string("status ") + kServices[service] + " " + status);
                if (sent % 8 == 7) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            std::this_thread::sleep_until(kill_at);
            cli.Kill();
        }
        const std::string text = ReadFile(File());
        if (text != old_text) ++rounds_with_a_save;
        Settings after;
        ASSERT_TRUE(Parse(text, after)) << text;
        ASSERT_EQ(after.size(), before.size());
        for (const auto& [key, value] : before) {
            ASSERT_EQ(after.count(key), 1u) << key;
            bool is_status = false;
            for (int s = 0; s < 4; ++s) {
                if (key != kStatusKeys[s]) continue;
                is_status = true;
                EXPECT_EQ(codes_seen[s].count(after[key]), 1u) << key << "=" << after[key];
            }
            if (!is_status) {
                EXPECT_EQ(after[key], value) << key;
            }
        }
    }
    // Most kills come after the first save of their burst.
    EXPECT_GT(rounds_with_a_save, 20);
}

}  // namespace
