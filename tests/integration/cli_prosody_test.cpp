// The quillo-cli program itself against the shared Prosody: its settings folder holds a Jabber
// and a Google Talk account, and a test drives it line by line, waiting for its JSON events.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/model/protocol_id.h"
#include "storage/settings_store.h"
#include "tests/integration/child_process.h"
#include "tests/integration/prosody_fixture.h"

namespace quillo::integration {
namespace {

class CliProsodyTest : public ProsodyTest {
  protected:
    void SetUp() override {
        ProsodyTest::SetUp();
        if (HasFatalFailure()) return;
        char pattern[] = "/tmp/quillo-cli-prosody-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        if (cli_started_) cli_.Finish(5000);
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
        ProsodyTest::TearDown();
    }
    void StartCli() {
        ASSERT_TRUE(cli_.Start({QUILLO_CLI_PATH, "--config", folder_},
                               {"XDG_CONFIG_HOME=" + folder_, "XDG_DATA_HOME=" + folder_},
                               {"DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"}));
        cli_started_ = true;
    }
    // Reads event lines until one holds every piece; the lines before it are dropped.
    ::testing::AssertionResult AwaitLine(const std::vector<std::string>& pieces) {
        std::string seen;
        std::string line;
        while (cli_.ReadLine(line, Messenger::kWaitMs)) {
            bool all = true;
            for (const std::string& p : pieces) all = all && line.find(p) != std::string::npos;
            if (all) return ::testing::AssertionSuccess();
            seen += "\n  " + line;
        }
        std::string wanted;
        for (const std::string& p : pieces) wanted += " [" + p + "]";
        return ::testing::AssertionFailure() << "no line with" << wanted << "; read:" << seen;
    }

    // The program signs in both accounts, sends a message from one to the other, and each sees
    // the other's presence once they are friends.
    void SignInChatAndSeePresence(const std::string& jabber_user, const std::string& google_user) {
        const std::string jabber_id = Address(jabber_user);
        const std::string google_id = Address(google_user);
        {
            SettingsStoreOptions options;
            options.use_secret_service = false;
            SettingsStore settings(folder_, std::move(options));
            settings.SaveAccount(Jabber(jabber_user));
            settings.SaveAccount(Google(google_user));
            ASSERT_TRUE(settings.Save());
        }
        StartCli();
        ASSERT_TRUE(cli_.WriteLine("start jabber"));
        ASSERT_TRUE(AwaitLine({"\"code\": 8, \"service\": 5", "\"id\": \"" + jabber_id + "\""}));
        ASSERT_TRUE(cli_.WriteLine("start google"));
        ASSERT_TRUE(AwaitLine({"\"code\": 8, \"service\": 6", "\"id\": \"" + google_id + "\""}));
        // The Google account is available once the server echoes the presence announced after
        // the roster; a message to an account without an available resource would be refused
        // (this server keeps none).
        ASSERT_TRUE(AwaitLine(
            {"\"code\": 5, \"service\": 6", "\"id\": \"" + google_id + "\"", "\"status\": 1"}));

        ASSERT_TRUE(cli_.WriteLine("send jabber " + google_id + " Hi <3 & \"cheers\""));
        ASSERT_TRUE(
            AwaitLine({"\"code\": 4, \"service\": 6", "\"text\": \"Hi <3 & \\\"cheers\\\"\"",
                       "\"id\": \"" + jabber_id + "\""}));

        ASSERT_TRUE(cli_.WriteLine("add jabber " + google_id + " Friend Friends"));
        ASSERT_TRUE(AwaitLine({"\"code\": 12, \"service\": 6", "\"id\": \"" + jabber_id + "\""}));
        ASSERT_TRUE(cli_.WriteLine("authorize google " + jabber_id + " yes"));
        ASSERT_TRUE(AwaitLine(
            {"\"code\": 5, \"service\": 5", "\"id\": \"" + google_id + "\"", "\"status\": 1"}));
        ASSERT_TRUE(cli_.WriteLine("status google 5 Out for lunch"));
        ASSERT_TRUE(AwaitLine({"\"code\": 5, \"service\": 5", "\"id\": \"" + google_id + "\"",
                               "\"status\": 5", "\"status_text\": \"Out for lunch\""}));
        ASSERT_TRUE(cli_.WriteLine("quit"));
        EXPECT_EQ(cli_.Finish(10000), 0);
        cli_started_ = false;
    }

    std::string folder_;
    LineProcess cli_;
    bool cli_started_ = false;
};

TEST_F(CliProsodyTest, TheProgramSignsInOverSaslWhereThereIsNoLegacyLogin) {
    const LoginMarks before = CurrentLoginMarks();
    SignInChatAndSeePresence("ivy", "jo");
    EXPECT_EQ(CurrentLoginMarks() - before, (LoginMarks{.starttls = 1, .sasl_challenges = 2}));
}

TEST_F(CliProsodyTest, TheProgramSignsInWithTheLegacyLoginWhereItIsOffered) {
    const LoginMarks before = CurrentLoginMarks();
    SignInChatAndSeePresence("kim", "ned");
    EXPECT_EQ(CurrentLoginMarks() - before,
              (LoginMarks{.starttls = 1, .sasl_challenges = 1, .legacy_logins = 1}));
}

}  // namespace
}  // namespace quillo::integration
