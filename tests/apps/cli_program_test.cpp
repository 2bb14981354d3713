// The real quillo-cli program, fed on standard input, with a settings folder of its own.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;

struct Outcome {
    int exit_code = -1;  // -1: did not end by itself in time
    std::vector<std::string> lines;
};

// Runs the program with the input and collects its standard output; a program that has not
// ended after the time limit is killed. XDG_CONFIG_HOME and XDG_DATA_HOME point into the test's
// folder.
Outcome RunCli(const std::vector<std::string>& args, const std::string& input,
               const std::string& config_home) {
    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the program from inheriting the spare pipe ends. If it held the write
    // end of its own input, it would never see that input end.
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        // The copies made by dup2 do not carry the close-on-exec flag, so descriptors 0 and 1 stay
        // open in the program.
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // Nothing of the user's: no session bus (keyring), no settings folder of theirs.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        setenv("XDG_CONFIG_HOME", config_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (config_home + "/data").c_str(), 1);  // the history too
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(QUILLO_CLI_PATH));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUILLO_CLI_PATH, argv.data());
        // Reached when execv fails. _exit skips the exit handlers and buffered output the child
        // copied from the test process.
        _exit(127);
    }
    // The parent has to drop its copy of the output's write end, or read would never report the
    // end.
    close(to_child[0]);
    close(from_child[1]);
    // A program that exits without reading its input then makes write fail, instead of ending the
    // test process by signal.
    signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) {
        // All input is written before any output is read, so it has to be short enough for the
        // pipe to hold.
        const ssize_t written = write(to_child[1], input.data(), input.size());
        (void)written;
    }
    close(to_child[1]);

    std::string output;
    bool output_ended = false;
    // One deadline covers both reading the output and waiting for the exit, so the two together
    // take at most about 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!output_ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait{from_child[0], POLLIN, 0};
        // Zero means time is up and a negative result an error; both leave output_ended false,
        // which leads to the kill below.
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t got = read(from_child[0], buffer, sizeof buffer);
        if (got > 0) output.append(buffer, static_cast<size_t>(got));
        output_ended = got <= 0;
    }
    close(from_child[0]);
    // A program that has not ended by the limit is stopped.
    bool ended = false;
    // waitpid has no time limit, but a pidfd becomes readable when the process ends and can be
    // polled with one. If it cannot be opened, ended stays false and the program is killed.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (output_ended && pidfd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd exit_wait{pidfd, POLLIN, 0};
        // Clamped to 0 because poll takes a negative timeout as no limit.
        ended = poll(&exit_wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) > 0;
    }
    if (pidfd >= 0) close(pidfd);
    // Has to come before waitpid, which would otherwise block on a program that is still running.
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome outcome;
    if (ended && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) outcome.lines.push_back(line);
    return outcome;
}

class CliProgramTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/quillo-cli-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // dir_ stays empty when SetUp failed, and then there is nothing to remove.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    Outcome Run(const std::vector<std::string>& args, const std::string& input) const {
        return RunCli(args, input, dir_ + "/xdg");
    }

    std::string ReadConfig() const {
        // Binary mode, so that the '\r' line ends the tests look for arrive unaltered.
        std::ifstream file(dir_ + "/quillo.cfg", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string dir_;
};

TEST_F(CliProgramTest, StartingAnAccountWithoutLoginReportsItIncompleteAndSavesTheDefaults) {
    const Outcome outcome = Run({"--config", dir_}, "start jabber\nquit\n");
    EXPECT_EQ(outcome.exit_code, 0);
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_THAT(outcome.lines[0], HasSubstr("\"code\": 32"));
    EXPECT_THAT(outcome.lines[0], HasSubstr("\"service\": 5"));
    const std::string config = ReadConfig();
    EXPECT_THAT(config, HasSubstr("Jabber_port:5222\r"));
    EXPECT_THAT(config, HasSubstr("Attempts:10\r"));
    EXPECT_THAT(config, HasSubstr("Codepage:0\r"));
}

TEST_F(CliProgramTest, ABadCommandPrintsAnErrorAndTheProgramGoesOnToTheEndOfInput) {
    // No quit: the end of the input ends the program the same way.
    const Outcome outcome = Run({"--config", dir_}, "frobnicate\nstart 9\ncontacts\n");
    EXPECT_EQ(outcome.exit_code, 0);
    ASSERT_EQ(outcome.lines.size(), 3u);
    EXPECT_THAT(outcome.lines[0], ::testing::StartsWith("{\"error\": \"unknown command"));
    EXPECT_THAT(outcome.lines[1], ::testing::StartsWith("{\"error\": \"unknown service"));
    EXPECT_EQ(outcome.lines[2], "{\"contacts\": [], \"count\": 0}");
    EXPECT_THAT(ReadConfig(), HasSubstr("MSN_port:1863\r"));
}

// All four lines arrive at once, while the wait is still running. Exactly one error must follow:
// none would mean that the lines behind the wait were lost, two that the one after quit was run.
TEST_F(CliProgramTest, WaitKeepsTheLaterCommandsInOrder) {
    const Outcome outcome = Run({"--config", dir_}, "wait 150\nbogus\nquit\nbogus\n");
    EXPECT_EQ(outcome.exit_code, 0);
    ASSERT_EQ(outcome.lines.size(), 1u);
    EXPECT_THAT(outcome.lines[0], HasSubstr("unknown command"));
}

TEST_F(CliProgramTest, BadArgumentsEndWithUsage) {
    const Outcome outcome = Run({"--frob", dir_}, "");
    EXPECT_EQ(outcome.exit_code, 2);
}

}  // namespace
