// The byte stream of one connected socket, plain or TLS. The worker thread reads and drives
// handshakes; the loop thread writes. OpenSSL sessions are not safe for simultaneous calls, so
// every call on the session happens under one mutex, with the socket non-blocking: a call never
// waits inside the lock, and the caller waits with poll outside it.
#pragma once

#include <cstddef>
#include <mutex>

#include "core/model/connection_fault.h"
#include "core/text/str.h"
#include "net/posix/socket_ops.h"
#include "net/tls/openssl_ptr.h"

namespace quillo::net {

class StreamChannel {
  public:
    enum class Mode { kPlain, kHandshaking, kTls };

    struct Result {
        enum Kind {
            kBytes,      // bytes moved
            kWantRead,   // wait for readability, then call again
            kWantWrite,  // wait for writability, then call again
            kEnd,        // the peer ended the stream in order
            kFailed,     // the connection failed (for a handshake: the server was not accepted)
            kRefused,    // writing while a handshake runs
        } kind;
        size_t bytes = 0;
        bool tls = false;  // the bytes were read through TLS
    };

    explicit StreamChannel(int fd) : fd_(fd) {}

    // Worker thread, before a new connection attempt: the stream is that socket's, in the clear.
    void Rebind(int fd);

    // Loop thread: the stream switches to TLS with this client session. Until the worker has
    // completed Handshake, reads only ask to wait and writes are refused.
    void BeginTls(SslPtr session);
    Mode CurrentMode() const;

    // Worker thread: one step of the client handshake.
    Result Handshake();
    // Worker thread.
    Result Read(char* buffer, size_t capacity);
    // Loop thread. Some bytes, possibly fewer than asked.
    Result Write(const char* bytes, size_t length);
    // After a failed Handshake: the certificate fault, or a dropped handshake (host and port
    // empty).
    ConnectionFault HandshakeFault() const;
    // Loop thread. The channel-binding data of the established TLS session (channel_binding.h).
    bool ChannelBinding(StrView8 type, EditStr8& out) const;

  private:
    Result FromSsl(int ret, bool reading);

    int fd_;
    mutable std::mutex mutex_;
    Mode mode_ = Mode::kPlain;
    SslPtr ssl_;
};

}  // namespace quillo::net
