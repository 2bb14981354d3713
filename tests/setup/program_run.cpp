#include "tests/setup/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

extern char** environ;

namespace quillo::setup::testing {
namespace {

// Covers the reading of the outputs as a whole, not each wait.
constexpr auto kTimeLimit = std::chrono::seconds(60);

// Copies the current environment without the variables named in changes, then adds those that have
// a value. The test's own environment stays as it is.
std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const std::string name = variable.substr(0, variable.find('='));
        bool changed = false;
        for (const auto& change : changes) changed = changed || change.first == name;
        if (!changed) result.push_back(variable);
    }
    for (const auto& [name, value] : changes) {
        if (value) result.push_back(name + "=" + *value);
    }
    return result;
}

}  // namespace

ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& input, const EnvironmentChanges& changes) {
    ProgramRun run;
    int to_child[2], from_out[2], from_err[2];
    if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_out, O_CLOEXEC) != 0 ||
        ::pipe2(from_err, O_CLOEXEC) != 0)
        return run;
    // Everything the child needs is made before fork: only exec-safe calls follow it.
    std::vector<std::string> environment = ChangedEnvironment(changes);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(to_child[0], 0);
        ::dup2(from_out[1], 1);
        ::dup2(from_err[1], 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(to_child[0]);
    ::close(from_out[1]);
    ::close(from_err[1]);
    ::signal(SIGPIPE, SIG_IGN);
    if (!input.empty()) {
        const ssize_t written = ::write(to_child[1], input.data(), input.size());
        (void)written;
    }
    ::close(to_child[1]);

    pollfd outputs[2] = {{from_out[0], POLLIN, 0}, {from_err[0], POLLIN, 0}};
    std::string* texts[2] = {&run.out, &run.err};
    int open_outputs = 2;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    while (open_outputs > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ::poll(outputs, 2, static_cast<int>(left.count())) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (outputs[i].fd < 0 || outputs[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(outputs[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                texts[i]->append(buffer, static_cast<size_t>(got));
            } else {
                ::close(outputs[i].fd);
                outputs[i].fd = -1;
                --open_outputs;
            }
        }
    }
    if (open_outputs > 0) ::kill(pid, SIGKILL);  // over the time limit
    for (const pollfd& output : outputs) {
        if (output.fd >= 0) ::close(output.fd);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && open_outputs == 0)
        run.exit_code = WEXITSTATUS(status);
    return run;
}

EnvironmentChanges WithoutDisplay() {
    return {{"QT_QPA_PLATFORM", std::nullopt},
            {"DISPLAY", std::nullopt},
            {"WAYLAND_DISPLAY", std::nullopt}};
}

}  // namespace quillo::setup::testing
