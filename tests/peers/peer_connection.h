// The server side of one accepted loopback connection, used from a scripted server's thread.
//
// Every wait is bounded by its time limit and ends at once when the server is stopped. Helpers
// return false on failure and keep the first failure's description for the test's message.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "net/tls/openssl_ptr.h"

namespace quillo::peers {

inline constexpr int kPeerTimeoutMs = 5000;

class TlsIdentity;

// Wakes every wait of a server and its connections when the server stops.
class StopSignal {
  public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    void Raise();
    bool Raised() const { return raised_.load(); }
    int Fd() const { return fd_; }

  private:
    int fd_ = -1;
    std::atomic<bool> raised_{false};
};

class PeerConnection {
  public:
    PeerConnection(int fd, const StopSignal& stop);
    // Closes in order (Close) unless closed already.
    ~PeerConnection();
    PeerConnection(const PeerConnection&) = delete;
    PeerConnection& operator=(const PeerConnection&) = delete;

    // Writes all bytes (over TLS once it is on).
    bool Send(std::string_view bytes);
    // Reads exactly n bytes into out (replacing its content).
    bool ReadExactly(size_t n, std::string& out, int timeout_ms = kPeerTimeoutMs);
    // Reads up to and including the delimiter; out receives that text with the delimiter.
    bool ReadUntil(std::string_view delimiter, std::string& out, int timeout_ms = kPeerTimeoutMs);
    // Reads as many bytes as expected holds and requires them to be equal.
    bool Expect(std::string_view expected, int timeout_ms = kPeerTimeoutMs);
    // Waits for at least one byte and takes everything that has arrived.
    bool ReadSome(std::string& out, int timeout_ms = kPeerTimeoutMs);
    // Waits for the client to close; bytes that arrive meanwhile go to rest when given.
    bool WaitForClose(int timeout_ms = kPeerTimeoutMs, std::string* rest = nullptr);

    // Server side of a TLS handshake on this connection (direct TLS or an upgrade).
    bool StartTls(const TlsIdentity& identity, int timeout_ms = kPeerTimeoutMs);
    bool IsTls() const { return ssl_ != nullptr; }
    // The server side's view of the TLS session's channel binding: 32 bytes exported with the
    // label "EXPORTER-Channel-Binding" (RFC 9266); empty without TLS 1.3.
    std::string TlsExporter() const;
    // The SHA-256 hash of the server's own certificate (tls-server-end-point, RFC 5929, for a
    // certificate signed with SHA-256 or a weaker hash); empty without TLS.
    std::string TlsServerEndPoint() const;

    // Orderly close: TLS close notification when TLS is on, then the end of the stream.
    void Close();
    // Abortive close: the client sees a connection reset.
    void Reset();

    // Records a failure (the first one is kept) and returns false; for scripts' own checks.
    bool Fail(std::string text);
    const std::string& Failure() const { return failure_; }

  private:
    enum class Io { kDone, kTimedOut, kStopped, kClosed, kFailed };

    // Moves newly arrived bytes into pending_; waits up to timeout_ms for them.
    Io Fill(int timeout_ms);
    bool WaitFor(short events, int timeout_ms);
    static const char* Describe(Io io);

    int fd_;
    const StopSignal& stop_;
    net::SslPtr ssl_;
    std::string pending_;
    std::string failure_;
};

}  // namespace quillo::peers
