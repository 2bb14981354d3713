// Programs that the integration tests start: run one to its end, or keep a server running.
// Programs are started without a shell, with arguments as given.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace quillo::integration {

struct RunResult {
    bool finished = false;  // ended by itself within the time limit
    int exit_code = -1;
    std::string output;  // standard output and standard error
};

// Runs argv[0] (looked up in PATH) and waits at most timeout_ms for it; one that takes longer is
// killed. The environment is this process's.
RunResult RunProgram(const std::vector<std::string>& argv, int timeout_ms = 30000);

// A program that runs until Stop, its output going to a file.
class ChildProcess {
  public:
    ChildProcess() = default;
    ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Start(const std::vector<std::string>& argv, const std::string& output_file);
    // True while the program runs.
    bool Running();
    // Waits up to timeout_ms for the program to end by itself; false when it still runs.
    bool WaitForExit(int timeout_ms);
    // Asks the program to end (SIGTERM), and kills it when it has not after timeout_ms.
    void Stop(int timeout_ms = 5000);

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
};

// A program talked to through its standard input and output, one line at a time. Its standard
// error goes to /dev/null. Extra environment entries ("NAME=value") replace those of this
// process; names listed in unset are removed.
class LineProcess {
  public:
    LineProcess() = default;
    ~LineProcess();
    LineProcess(const LineProcess&) = delete;
    LineProcess& operator=(const LineProcess&) = delete;

    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& set_env,
               const std::vector<std::string>& unset_env);
    bool WriteLine(const std::string& line);
    // The next line of output (without its newline); false when none came within timeout_ms or
    // the output ended.
    bool ReadLine(std::string& line, int timeout_ms);
    // Closes the program's input and waits for it to end; its exit code, or -1 when it had to
    // be killed after timeout_ms.
    int Finish(int timeout_ms);

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffered_;
};

}  // namespace quillo::integration
