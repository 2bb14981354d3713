/*
 * Gives a script blocking-style reads and writes with time limits over a non-blocking socket,
 * plain or TLS. Received bytes go through Fill into pending_, and the read helpers take from
 * there, so bytes beyond one call's need stay for the next. Fill and Send try the operation first
 * and call WaitFor only when it cannot proceed; WaitFor also polls the stop signal, which ends the
 * wait early. StartTls switches the same connection to TLS, after which Fill and Send go through
 * ssl_. Close and Reset set fd_ to -1, which later calls of Fill and Send report as closed.
 */
#include "tests/peers/peer_connection.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "net/tls/socket_bio.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::peers {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Fixes the end time once, so that a loop of several waits shares one limit instead of starting it
// again each time. A negative timeout counts as zero.
class Deadline {
  public:
    explicit Deadline(int timeout_ms)
        : end_(SteadyClock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms)) {}
    int LeftMs() const {
        // The cast rounds down, so less than one millisecond left already counts as none.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - SteadyClock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

  private:
    SteadyClock::time_point end_;
};

// Makes bytes readable in failure messages, showing at most the first 200: the bytes "OK", CR, LF
// and 0 come out as OK\r\n\x00.
std::string Printable(std::string_view bytes) {
    std::string out;
    for (const char c : bytes.substr(0, 200)) {
        // Where char is signed, a byte such as 0xFF would otherwise be negative and print as
        // \xffffffff, cut off by the small buffer.
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r')
            out += "\\r";
        else if (b == '\n')
            out += "\\n";
        else if (b < 0x20 || b >= 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", b);
            out += hex;
        } else {
            out += c;
        }
    }
    if (bytes.size() > 200) out += "...";
    return out;
}

}  // namespace

StopSignal::StopSignal() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

StopSignal::~StopSignal() {
    if (fd_ >= 0) close(fd_);
}

// The flag is set before the write, so a thread woken by the descriptor already sees Raised() as
// true. Nothing here reads the counter back, so the descriptor stays readable and ends later polls
// at once too.
void StopSignal::Raise() {
    raised_.store(true);
    const uint64_t one = 1;
    if (fd_ >= 0) (void)!write(fd_, &one, sizeof one);
}

// Takes over fd and closes it later; stop is kept by reference and must outlive the connection.
// Non-blocking mode is what lets Fill and Send keep their time limits, since a blocking recv or
// send could not be ended by the stop signal.
PeerConnection::PeerConnection(int fd, const StopSignal& stop) : fd_(fd), stop_(stop) {
    const int flags = fcntl(fd_, F_GETFL);
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
}

PeerConnection::~PeerConnection() { Close(); }

bool PeerConnection::Fail(std::string text) {
    // Later errors are often only consequences of the first, so they do not replace it.
    if (failure_.empty()) failure_ = std::move(text);
    return false;
}

const char* PeerConnection::Describe(Io io) {
    switch (io) {
        case Io::kDone:
            return "done";
        case Io::kTimedOut:
            return "timed out";
        case Io::kStopped:
            return "server stopped";
        case Io::kClosed:
            return "client closed the connection";
        case Io::kFailed:
            return "receive failed";
    }
    return "?";
}

// True only when the socket has an event and the stop signal is silent. False may mean the time
// ran out, the server stopped or poll was interrupted, so a caller that needs the difference must
// check for itself. Errors and hang-ups count as events too; the next read or write then reports
// them.
bool PeerConnection::WaitFor(short events, int timeout_ms) {
    pollfd fds[2] = {{fd_, events, 0}, {stop_.Fd(), POLLIN, 0}};
    if (stop_.Raised()) return false;
    const int n = poll(fds, 2, timeout_ms);
    return n > 0 && fds[1].revents == 0 && fds[0].revents != 0;
}

// Appends the result of one successful read, at most 4096 bytes, to pending_. Reading comes before
// waiting, so data already there is found even with a timeout of 0, and so are decrypted bytes
// held inside OpenSSL, which poll cannot see.
PeerConnection::Io PeerConnection::Fill(int timeout_ms) {
    const Deadline deadline(timeout_ms);
    char buffer[4096];
    for (;;) {
        if (stop_.Raised()) return Io::kStopped;
        if (fd_ < 0) return Io::kClosed;
        short wait_events = POLLIN;
        if (ssl_) {
            const int n = SSL_read(ssl_.get(), buffer, sizeof buffer);
            if (n > 0) {
                pending_.append(buffer, static_cast<size_t>(n));
                return Io::kDone;
            }
            const int error = SSL_get_error(ssl_.get(), n);
            if (error == SSL_ERROR_ZERO_RETURN) return Io::kClosed;
            // A TLS read may first have to send protocol data, so the wait follows what OpenSSL
            // asks for, not the direction of the call.
            if (error == SSL_ERROR_WANT_WRITE)
                wait_events = POLLOUT;
            else if (error != SSL_ERROR_WANT_READ) {
                // The client may end the stream without a close notification.
                return error == SSL_ERROR_SYSCALL || error == SSL_ERROR_SSL ? Io::kClosed
                                                                            : Io::kFailed;
            }
        } else {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                pending_.append(buffer, static_cast<size_t>(n));
                return Io::kDone;
            }
            if (n == 0) return Io::kClosed;
            // A reset counts as a close, so WaitForClose accepts a client that ends abruptly.
            if (errno == ECONNRESET) return Io::kClosed;
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return Io::kFailed;
        }
        const int left = deadline.LeftMs();
        if (left == 0) return Io::kTimedOut;
        // A failed wait ends the loop here only when the time is used up. After a stop the check
        // at the top returns kStopped, and after an interruption the read is tried again.
        if (!WaitFor(wait_events, left) && !stop_.Raised() && deadline.LeftMs() == 0)
            return Io::kTimedOut;
    }
}

bool PeerConnection::Send(std::string_view bytes) {
    const Deadline deadline(kPeerTimeoutMs);
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (fd_ < 0) return Fail("send on a closed connection");
        short wait_events = POLLOUT;
        if (ssl_) {
            // When OpenSSL asks to wait, sent does not change, so the next round repeats the call
            // with the same buffer and length, as OpenSSL requires of a retry.
            const int n =
                SSL_write(ssl_.get(), bytes.data() + sent, static_cast<int>(bytes.size() - sent));
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            const int error = SSL_get_error(ssl_.get(), n);
            if (error == SSL_ERROR_WANT_READ)
                wait_events = POLLIN;
            else if (error != SSL_ERROR_WANT_WRITE)
                return Fail("TLS send failed");
        } else {
            // Without MSG_NOSIGNAL, writing after the client has gone would raise SIGPIPE and by
            // default end the whole test process.
            const ssize_t n = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                return Fail(std::string("send failed: ") + strerror(errno));
        }
        if (deadline.LeftMs() == 0 || !WaitFor(wait_events, deadline.LeftMs()))
            return Fail("send timed out or the server stopped");
    }
    return true;
}

// On failure out is left alone and the bytes received so far stay in pending_. With n of 0 it
// succeeds without reading.
bool PeerConnection::ReadExactly(size_t n, std::string& out, int timeout_ms) {
    const Deadline deadline(timeout_ms);
    while (pending_.size() < n) {
        const Io io = Fill(deadline.LeftMs());
        if (io != Io::kDone) {
            return Fail("reading " + std::to_string(n) + " bytes: " + Describe(io) + " after \"" +
                        Printable(pending_) + "\"");
        }
    }
    out = pending_.substr(0, n);
    pending_.erase(0, n);
    return true;
}

bool PeerConnection::ReadUntil(std::string_view delimiter, std::string& out, int timeout_ms) {
    const Deadline deadline(timeout_ms);
    // Start of the next search. With a 4-byte delimiter and 10 bytes pending it moves to 7, so a
    // delimiter whose first three bytes have arrived is still found once the fourth comes.
    size_t searched = 0;
    for (;;) {
        const size_t at = pending_.find(delimiter, searched);
        if (at != std::string::npos) {
            out = pending_.substr(0, at + delimiter.size());
            pending_.erase(0, at + delimiter.size());
            return true;
        }
        // Only the new bytes and a delimiter's length before them need searching again.
        searched = pending_.size() >= delimiter.size() ? pending_.size() - delimiter.size() + 1 : 0;
        const Io io = Fill(deadline.LeftMs());
        if (io != Io::kDone) {
            return Fail("waiting for \"" + Printable(delimiter) + "\": " + Describe(io) +
                        " after \"" + Printable(pending_) + "\"");
        }
    }
}

// The bytes are consumed even when they differ, so the next read continues after them.
bool PeerConnection::Expect(std::string_view expected, int timeout_ms) {
    std::string got;
    if (!ReadExactly(expected.size(), got, timeout_ms)) return false;
    if (got != expected)
        return Fail("expected \"" + Printable(expected) + "\", got \"" + Printable(got) + "\"");
    return true;
}

bool PeerConnection::ReadSome(std::string& out, int timeout_ms) {
    // Bytes left over from an earlier read are handed out at once, without looking at the socket;
    // otherwise a single Fill supplies them.
    if (pending_.empty()) {
        const Io io = Fill(timeout_ms);
        if (io != Io::kDone) return Fail(std::string("waiting for bytes: ") + Describe(io));
    }
    out.swap(pending_);
    pending_.clear();
    return true;
}

bool PeerConnection::WaitForClose(int timeout_ms, std::string* rest) {
    const Deadline deadline(timeout_ms);
    for (;;) {
        // Done before each Fill, so that bytes left from earlier reads reach rest as well. Without
        // rest they are dropped.
        if (rest != nullptr) rest->append(pending_);
        pending_.clear();
        const Io io = Fill(deadline.LeftMs());
        if (io == Io::kClosed) return true;
        if (io != Io::kDone) return Fail(std::string("waiting for the close: ") + Describe(io));
    }
}

// SSL_accept takes its bytes from the socket, not from pending_, so an upgrade must start before a
// read helper has picked up any of the client's handshake.
bool PeerConnection::StartTls(const TlsIdentity& identity, int timeout_ms) {
    if (identity.ServerContext() == nullptr) return Fail("no server certificate");
    ssl_.reset(SSL_new(identity.ServerContext()));
    if (!ssl_ || !net::AttachSocket(ssl_.get(), fd_)) {
        ssl_.reset();
        return Fail("TLS set-up failed");
    }
    const Deadline deadline(timeout_ms);
    for (;;) {
        const int n = SSL_accept(ssl_.get());
        if (n == 1) return true;
        const int error = SSL_get_error(ssl_.get(), n);
        short events = 0;
        if (error == SSL_ERROR_WANT_READ)
            events = POLLIN;
        else if (error == SSL_ERROR_WANT_WRITE)
            events = POLLOUT;
        if (events == 0 || deadline.LeftMs() == 0 || !WaitFor(events, deadline.LeftMs())) {
            // Dropping the session makes IsTls() false again and keeps Close from sending a TLS
            // close notification for a handshake that never completed.
            ssl_.reset();
            return Fail("TLS handshake failed");
        }
    }
}

void PeerConnection::Close() {
    if (fd_ < 0) return;
    // Has to come before the write side is shut down, or the close notification could not be sent.
    // It does not wait for the client's own notification.
    if (ssl_) (void)SSL_shutdown(ssl_.get());
    ssl_.reset();
    shutdown(fd_, SHUT_WR);
    // Unread bytes would turn the close into a reset; take what has arrived.
    char buffer[4096];
    while (recv(fd_, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd_);
    fd_ = -1;
}

void PeerConnection::Reset() {
    if (fd_ < 0) return;
    ssl_.reset();
    // Lingering for zero seconds makes close() discard unsent data and send a reset. The session
    // is freed without SSL_shutdown, so no close notification goes out first.
    const linger abort_on_close{1, 0};
    setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    close(fd_);
    fd_ = -1;
}

std::string PeerConnection::TlsExporter() const {
    if (!ssl_ || SSL_version(ssl_.get()) != TLS1_3_VERSION) return {};
    static constexpr char kLabel[] = "EXPORTER-Channel-Binding";
    std::string out(32, '\0');
    // The label's length leaves out the terminating zero byte, which would otherwise change the
    // exported value. The export uses no context.
    if (SSL_export_keying_material(ssl_.get(), reinterpret_cast<unsigned char*>(out.data()),
                                   out.size(), kLabel, sizeof kLabel - 1, nullptr, 0, 0) != 1)
        return {};
    return out;
}

std::string PeerConnection::TlsServerEndPoint() const {
    // SSL_get_certificate returns the local side's certificate, still owned by the session, so it
    // must not be freed here.
    X509* certificate = ssl_ ? SSL_get_certificate(ssl_.get()) : nullptr;
    if (certificate == nullptr) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (X509_digest(certificate, EVP_sha256(), digest, &length) != 1) return {};
    return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace quillo::peers
