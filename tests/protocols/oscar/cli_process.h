// The real quillo-cli program as a test talks to it: commands go to its standard input one line
// at a time while it runs, and its event lines are read as they come. Every wait has a time
// limit; a program still running at the end is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace quillo::oscar::test {

class CliProcess {
public:
    // Runs program --config folder, with nothing of the user's: no session bus, HOME and
    // XDG_CONFIG_HOME inside folder.
    CliProcess(const std::string& program, const std::string& folder) {
        signal(SIGPIPE, SIG_IGN);  // a program that died must fail the test, not end it
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string_view entry = *e;
            if (!entry.starts_with("DBUS_SESSION_BUS_ADDRESS=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
                !entry.starts_with("XDG_CONFIG_HOME=") && !entry.starts_with("HOME="))
                env.emplace_back(entry);
        }
        env.push_back("HOME=" + folder);
        env.push_back("XDG_CONFIG_HOME=" + folder + "/xdg");
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program_arg = program;
        std::string config_flag = "--config";
        std::string config = folder;
        char* argv[] = {program_arg.data(), config_flag.data(), config.data(), nullptr};

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        const bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        if (!spawned) {
            pid_ = -1;
            close(in[1]);
            close(out[0]);
            return;
        }
        to_program_ = in[1];
        from_program_ = out[0];
        fcntl(from_program_, F_SETFL, fcntl(from_program_, F_GETFL) | O_NONBLOCK);
    }

    ~CliProcess() {
        CloseInput();
        if (from_program_ >= 0) close(from_program_);
        if (pid_ > 0 && !WaitForExit(0)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return pid_ > 0; }

    // One command line.
    bool Send(std::string_view command) {
        if (to_program_ < 0) return false;
        std::string line(command);
        line += '\n';
        return write(to_program_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    }

    // The first output line (read so far or arriving within the time) that holds every piece.
    std::optional<std::string> WaitForLine(const std::vector<std::string>& pieces, int timeout_ms) {
        const auto holds = [&](const std::string& line) {
            for (const std::string& p : pieces)
                if (line.find(p) == std::string::npos) return false;
            return true;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (size_t checked = 0;;) {
            for (; checked < lines_.size(); ++checked)
                if (holds(lines_[checked])) return lines_[checked];
            const int left = LeftMs(deadline);
            if (left == 0 || !ReadMore(left)) return std::nullopt;
        }
    }

    // Sends quit, then waits for the end of the output and of the program: its exit code, or -1
    // when it did not end in time.
    int Quit(int timeout_ms) {
        Send("quit");
        CloseInput();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        while (from_program_ >= 0 && LeftMs(deadline) > 0 && ReadMore(LeftMs(deadline))) {
        }
        if (pid_ <= 0 || !WaitForExit(LeftMs(deadline))) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

    const std::vector<std::string>& lines() const { return lines_; }

private:
    static int LeftMs(std::chrono::steady_clock::time_point deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

    void CloseInput() {
        if (to_program_ >= 0) close(to_program_);
        to_program_ = -1;
    }

    // Waits up to timeout_ms for output and splits what came into lines; false at the end of the
    // output or when nothing came in time.
    bool ReadMore(int timeout_ms) {
        if (from_program_ < 0) return false;
        pollfd wait{from_program_, POLLIN, 0};
        if (poll(&wait, 1, timeout_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(from_program_, buffer, sizeof buffer);
        if (got <= 0) {
            close(from_program_);
            from_program_ = -1;
            return false;
        }
        partial_.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = partial_.find('\n')) != std::string::npos; partial_.erase(0, end + 1))
            lines_.push_back(partial_.substr(0, end));
        return true;
    }

    bool WaitForExit(int timeout_ms) {
        if (exited_) return true;
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        if (pidfd < 0) return false;
        pollfd wait{pidfd, POLLIN, 0};
        const bool ended = poll(&wait, 1, timeout_ms) > 0;
        close(pidfd);
        if (ended) exited_ = waitpid(pid_, &status_, 0) == pid_;
        return exited_;
    }

    pid_t pid_ = -1;
    int to_program_ = -1;
    int from_program_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    bool exited_ = false;
    int status_ = 0;
};

}  // namespace quillo::oscar::test
