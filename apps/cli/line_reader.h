// Reads lines from a file descriptor (standard input) on a thread of its own, so that the loop
// thread never blocks on input. Stop wakes the thread through a pipe and joins it: the thread
// never outlives its reader.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace quillo::cli {

class LineReader {
  public:
    static constexpr size_t kMaxLineBytes = 1 << 20;

    // Both handlers run on the reader's thread. on_line gets each line without its "\n" (and
    // without a "\r" before it); a line longer than kMaxLineBytes arrives empty with overlong set,
    // its bytes dropped. on_end runs once, at the end of the input or on a read error.
    using LineHandler = std::function<void(std::string line, bool overlong)>;
    using EndHandler = std::function<void()>;

    LineReader(int fd, LineHandler on_line, EndHandler on_end);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False when the wake-up pipe cannot be made.
    bool Start();
    // Wakes the thread if it still waits for input and joins it; on_end is not called for this.
    void Stop();

  private:
    void Run();
    void Deliver(std::string& line, bool& overlong);

    int fd_;
    LineHandler on_line_;
    EndHandler on_end_;
    int wake_read_ = -1;
    int wake_write_ = -1;
    std::thread thread_;
};

}  // namespace quillo::cli
