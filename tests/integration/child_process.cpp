/*
 * Starts programs with posix_spawn and sees that they are waited for. Spawn, OpenPidFd and
 * WaitForChild are the shared base: a pidfd turns the end of a child into something poll can wait
 * for with a time limit, and waitpid then collects the status. RunProgram does all of this in one
 * call, ChildProcess spreads it over a server's lifetime, and LineProcess adds pipes for talking
 * to the program. In both classes a pid_ of -1 means that no child is held, and it is reset once
 * the child has been collected so that a reused process number is not signalled.
 */
#include "tests/integration/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

namespace quillo::integration {
namespace {

pid_t Spawn(const std::vector<std::string>& argv, const std::string& output_file) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // The argument array has to end with a null pointer. The pointers refer to argv's own strings,
    // which outlive the spawn call.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Actions run in the child in the order added. Standard output is opened first and then
    // duplicated to standard error, so both share one file position and do not overwrite each
    // other.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    // The error comes back as the return value and not in errno; pid is meaningful only when it is
    // 0.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The descriptor becomes readable when the process ends. It is -1 when the call fails, which the
// callers accept.
int OpenPidFd(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Waits for the child to end; true (and its exit code) when it did within timeout_ms.
bool WaitForChild(pid_t pid, int pidfd, int timeout_ms, int* exit_code) {
    int status = 0;
    if (pidfd >= 0) {
        pollfd fd{pidfd, POLLIN, 0};
        // A timeout returns before waitpid, so the child stays uncollected and its pid still
        // belongs to it; the caller can go on to kill it.
        if (poll(&fd, 1, timeout_ms) <= 0) return false;
    }
    if (waitpid(pid, &status, 0) != pid) return false;
    // Death by a signal is reported as 128 plus its number, as shells do: SIGTERM, 15, gives 143.
    if (exit_code != nullptr)
        *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv, int timeout_ms) {
    RunResult result;
    char path[] = "/tmp/quillo-run-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return result;
    // mkstemp is used to create a unique file; the child opens it again by name.
    close(fd);
    const pid_t pid = Spawn(argv, path);
    if (pid > 0) {
        const int pidfd = OpenPidFd(pid);
        result.finished = WaitForChild(pid, pidfd, timeout_ms, &result.exit_code);
        if (!result.finished) {
            kill(pid, SIGKILL);
            // A killed child still has to be collected, or it would remain as a zombie. exit_code
            // keeps its default of -1, and whatever was written before the kill is still returned
            // as output.
            waitpid(pid, nullptr, 0);
        }
        if (pidfd >= 0) close(pidfd);
    }
    result.output = ReadFile(path);
    unlink(path);
    return result;
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::string& output_file) {
    if (pid_ > 0) return false;
    pid_ = Spawn(argv, output_file);
    if (pid_ <= 0) return false;
    pidfd_ = OpenPidFd(pid_);
    return true;
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    // With WNOHANG, 0 means that the child has not ended. Otherwise the child is forgotten here
    // and its exit status is dropped, so a later WaitForExit returns true at once.
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    pid_ = -1;
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    return false;
}

bool ChildProcess::WaitForExit(int timeout_ms) {
    if (pid_ <= 0) return true;
    if (!WaitForChild(pid_, pidfd_, timeout_ms, nullptr)) return false;
    pid_ = -1;
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    return true;
}

void ChildProcess::Stop(int timeout_ms) {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (WaitForExit(timeout_ms)) return;
    kill(pid_, SIGKILL);
    // The second wait collects the killed child and resets the members, so a repeated Stop, such
    // as the destructor's, returns immediately.
    WaitForExit(timeout_ms);
}

LineProcess::~LineProcess() { Finish(5000); }

bool LineProcess::Start(const std::vector<std::string>& argv,
                        const std::vector<std::string>& set_env,
                        const std::vector<std::string>& unset_env) {
    if (pid_ > 0 || argv.empty()) return false;
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : unset_env) drop = drop || u == name;
        // An inherited entry that is about to be set is dropped too, so the name does not appear
        // twice. A name in both lists ends up set, because set_env is appended after this filter.
        for (const std::string& s : set_env) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) environment.push_back(entry);
    }
    environment.insert(environment.end(), set_env.begin(), set_env.end());
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    // These pointers lead into environment's strings, so that vector must not change before the
    // spawn.
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int to_child[2];
    int from_child[2];
    // Close-on-exec keeps the parent's pipe ends out of started programs. A child holding the
    // write end of its own input would never see that input end. The duplicates made on
    // descriptors 0 and 1 do stay open.
    if (pipe2(to_child, O_CLOEXEC) != 0) return false;
    if (pipe2(from_child, O_CLOEXEC) != 0) {
        close(to_child[0]);
        close(to_child[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. If it kept the write end of the output, ReadLine would
    // not notice that the program had closed it.
    close(to_child[0]);
    close(from_child[1]);
    input_ = to_child[1];
    output_ = from_child[0];
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    pidfd_ = OpenPidFd(pid_);
    return true;
}

bool LineProcess::WriteLine(const std::string& line) {
    if (input_ < 0) return false;
    const std::string text = line + "\n";
    for (size_t sent = 0; sent < text.size();) {
        // write may accept just part of the text, so the loop continues from the first unsent
        // byte.
        const ssize_t n = write(input_, text.data() + sent, text.size() - sent);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool LineProcess::ReadLine(std::string& line, int timeout_ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Buffered text is looked at before the time limit. If one read brings "a\nb\nc", this
        // call returns a, the next returns b without reading, and c waits for its newline.
        const size_t newline = buffered_.find('\n');
        if (newline != std::string::npos) {
            line = buffered_.substr(0, newline);
            buffered_.erase(0, newline + 1);
            return true;
        }
        // The deadline is fixed once, so output arriving in small pieces cannot extend the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (output_ < 0 || left.count() <= 0) return false;
        pollfd wait{output_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(output_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffered_.append(chunk, static_cast<size_t>(n));
    }
}

int LineProcess::Finish(int timeout_ms) {
    // Closing the input comes first: a program that reads until end of input takes this as its
    // signal to exit.
    if (input_ >= 0) close(input_);
    input_ = -1;
    int exit_code = -1;
    if (pid_ > 0 && !WaitForChild(pid_, pidfd_, timeout_ms, &exit_code)) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        exit_code = -1;
    }
    pid_ = -1;
    if (pidfd_ >= 0) close(pidfd_);
    pidfd_ = -1;
    if (output_ >= 0) close(output_);
    output_ = -1;
    return exit_code;
}

}  // namespace quillo::integration
