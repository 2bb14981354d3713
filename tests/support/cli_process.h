// quillo-cli run as a child process for a conversation: commands written to its standard input
// one at a time, its output lines read as they come, every wait bounded. The child's settings
// folder, XDG_CONFIG_HOME and XDG_DATA_HOME are the test's own; it is killed if it is still
// there at the end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillo::testing {

class CliProcess {
  public:
    // extra: more arguments after "--config DIR".
    CliProcess(const std::string& program, const std::string& config_dir,
               const std::vector<std::string>& extra = {}) {
        int to_child[2];
        int from_child[2];
        if (pipe2(to_child, O_CLOEXEC) != 0) return;
        if (pipe2(from_child, O_CLOEXEC) != 0) {
            close(to_child[0]);
            close(to_child[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            unsetenv("DBUS_SESSION_BUS_ADDRESS");  // no keyring of the user's
            setenv("XDG_CONFIG_HOME", (config_dir + "/xdg").c_str(), 1);
            // The history goes to the test's folder, never to the user's.
            setenv("XDG_DATA_HOME", (config_dir + "/data").c_str(), 1);
            std::vector<const char*> args = {program.c_str(), "--config", config_dir.c_str()};
            for (const std::string& arg : extra) args.push_back(arg.c_str());
            args.push_back(nullptr);
            execv(program.c_str(), const_cast<char* const*>(args.data()));
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        input_ = to_child[1];
        output_ = from_child[0];
        signal(SIGPIPE, SIG_IGN);
    }
    ~CliProcess() {
        CloseInput();
        if (output_ >= 0) close(output_);
        if (pid_ > 0 && !WaitForExit(5000)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return pid_ > 0 && input_ >= 0; }

    // Ends the child at once with signal (SIGKILL: no chance to save anything) and reaps it.
    void Kill(int signal = SIGKILL) {
        if (pid_ <= 0) return;
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    bool Command(const std::string& line) {
        const std::string text = line + "\n";
        return input_ >= 0 &&
               write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void CloseInput() {
        if (input_ >= 0) close(input_);
        input_ = -1;
    }

    // Reads lines until one satisfies found (true) or the time is up or the output ends (false).
    bool WaitForLine(const std::function<bool(const std::string&)>& found, int timeout_ms = 10000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            for (size_t end; (end = pending_.find('\n')) != std::string::npos;) {
                lines_.push_back(pending_.substr(0, end));
                pending_.erase(0, end + 1);
                if (found(lines_.back())) return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || output_ < 0) return false;
            pollfd wait{output_, POLLIN, 0};
            if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
            char buffer[4096];
            const ssize_t got = read(output_, buffer, sizeof buffer);
            if (got <= 0) return false;
            pending_.append(buffer, static_cast<size_t>(got));
        }
    }

    // Every line read so far.
    const std::vector<std::string>& Lines() const { return lines_; }

    // Waits for the child to end, reading its output meanwhile so that it never blocks on it.
    bool WaitForExit(int timeout_ms, int* exit_code = nullptr) {
        if (pid_ <= 0) return true;
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd < 0) return false;
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        bool ended = false;
        while (!ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd waits[2] = {{pidfd, POLLIN, 0}, {output_, POLLIN, 0}};
            if (poll(waits, output_ >= 0 ? 2 : 1, static_cast<int>(left.count())) <= 0) break;
            ended = (waits[0].revents & POLLIN) != 0;
            if (output_ >= 0 && waits[1].revents != 0) {
                char buffer[4096];
                const ssize_t got = read(output_, buffer, sizeof buffer);
                if (got > 0) {
                    pending_.append(buffer, static_cast<size_t>(got));
                } else {
                    close(output_);
                    output_ = -1;
                }
            }
        }
        close(pidfd);
        if (!ended) return false;
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        if (exit_code != nullptr) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string pending_;
    std::vector<std::string> lines_;
};

}  // namespace quillo::testing
