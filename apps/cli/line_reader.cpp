/*
 * Splits the bytes of a descriptor into lines on a separate thread. Run waits on both the input
 * and the wake-up pipe, gathers pieces of a line across reads and passes each finished line to
 * Deliver, which calls the handler. Stop writes to the pipe and joins, so it must not be called
 * from a handler.
 */
#include "apps/cli/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace quillo::cli {

LineReader::LineReader(int fd, LineHandler on_line, EndHandler on_end)
    : fd_(fd), on_line_(std::move(on_line)), on_end_(std::move(on_end)) {}

// The pipe ends are closed after the join, since Run polls one of them until it returns.
LineReader::~LineReader() {
    Stop();
    if (wake_read_ >= 0) close(wake_read_);
    if (wake_write_ >= 0) close(wake_write_);
}

bool LineReader::Start() {
    if (thread_.joinable()) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    wake_read_ = fds[0];
    wake_write_ = fds[1];
    thread_ = std::thread([this] { Run(); });
    return true;
}

void LineReader::Stop() {
    if (!thread_.joinable()) return;
    const char wake = 1;
    // Retries a write that a signal interrupted; without the byte in the pipe the join could wait
    // forever.
    while (write(wake_write_, &wake, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
}

void LineReader::Deliver(std::string& line, bool& overlong) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    on_line_(std::move(line), overlong);
    // The string was moved from; clearing it gives the next line a known empty start.
    line.clear();
    overlong = false;
}

void LineReader::Run() {
    std::string line;
    bool overlong = false;
    char buffer[4096];
    for (;;) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (waits[1].revents != 0) return;  // stopped: no end report
        // Any event on the input leads to a read, not just POLLIN: a hang-up without data then
        // shows as a read of 0 and ends the loop.
        if (waits[0].revents == 0) continue;
        const ssize_t got = read(fd_, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        const char* piece = buffer;
        const char* const end = buffer + got;
        while (piece < end) {
            const char* newline =
                static_cast<const char*>(memchr(piece, '\n', static_cast<size_t>(end - piece)));
            const char* stop = newline != nullptr ? newline : end;
            const size_t length = static_cast<size_t>(stop - piece);
            // A line of exactly kMaxLineBytes still fits, with a trailing "\r" counted. Once
            // overlong is set, neither branch runs and pieces are skipped until the newline.
            if (!overlong && line.size() + length <= kMaxLineBytes) {
                line.append(piece, length);
            } else if (!overlong) {
                // The rest of this line is dropped up to its end.
                overlong = true;
                line.clear();
                line.shrink_to_fit();
            }
            if (newline == nullptr) break;
            Deliver(line, overlong);
            piece = newline + 1;
        }
    }
    // Input may end without a newline; the last partial line is still delivered, before on_end_.
    if (!line.empty() || overlong) Deliver(line, overlong);
    on_end_();
}

}  // namespace quillo::cli
