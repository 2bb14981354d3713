/*
 * Moves bytes over a socket directly or through an OpenSSL session, as the mode says. BeginTls
 * only stores the session and sets the mode; repeated Handshake calls then bring it to TLS, and
 * Rebind goes back to plain for the next socket. Outcomes from the socket and from OpenSSL are
 * mapped to one Result, which tells the caller what to wait for.
 */
#include "net/stream_channel.h"

#include <openssl/err.h>

#include "net/tls/certificate_check.h"
#include "net/tls/channel_binding.h"
#include "net/tls/socket_bio.h"

namespace quillo::net {

void StreamChannel::BeginTls(SslPtr session) {
    std::lock_guard lock(mutex_);
    ssl_ = std::move(session);
    mode_ = Mode::kHandshaking;
}

void StreamChannel::Rebind(int fd) {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    // The old session's BIO still holds the previous descriptor, so the session cannot serve the
    // new socket.
    ssl_.reset();
    mode_ = Mode::kPlain;
}

StreamChannel::Mode StreamChannel::CurrentMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

namespace {

StreamChannel::Result FromSocket(os::IoResult r, StreamChannel::Result::Kind when_blocked) {
    switch (r.kind) {
        case os::IoResult::kBytes:
            return {StreamChannel::Result::kBytes, r.bytes, false};
        case os::IoResult::kEnd:
            return {StreamChannel::Result::kEnd};
        case os::IoResult::kWouldBlock:
            return {when_blocked};
        case os::IoResult::kFailed:
            break;
    }
    return {StreamChannel::Result::kFailed};
}

}  // namespace

StreamChannel::Result StreamChannel::FromSsl(int ret, bool reading) {
    // Looks at the error queue as well as ret, so it must run before the queue is cleared.
    const int error = SSL_get_error(ssl_.get(), ret);
    // The error queue is per thread; leave it empty for the next call on this thread.
    ERR_clear_error();
    switch (error) {
        case SSL_ERROR_WANT_READ:
            return {Result::kWantRead};
        case SSL_ERROR_WANT_WRITE:
            return {Result::kWantWrite};
        case SSL_ERROR_ZERO_RETURN:
            // The peer's closing alert is an orderly end only for a read; a handshake or a write
            // cannot finish after it.
            return {reading ? Result::kEnd : Result::kFailed};
        default:
            return {Result::kFailed};
    }
}

StreamChannel::Result StreamChannel::Handshake() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::kTls) return {Result::kBytes};
    if (mode_ != Mode::kHandshaking || !ssl_) return {Result::kFailed};
    // The first step attaches the socket; later steps find the BIO in place.
    if (SSL_get_rbio(ssl_.get()) == nullptr && !AttachSocket(ssl_.get(), fd_))
        return {Result::kFailed};
    const int ret = SSL_connect(ssl_.get());
    if (ret == 1) {
        mode_ = Mode::kTls;
        return {Result::kBytes};
    }
    return FromSsl(ret, false);
}

StreamChannel::Result StreamChannel::Read(char* buffer, size_t capacity) {
    std::lock_guard lock(mutex_);
    // Bytes arriving now belong to the handshake; a plain read would take them away from it.
    if (mode_ == Mode::kHandshaking) return {Result::kWantRead};
    if (mode_ == Mode::kPlain)
        return FromSocket(os::Receive(fd_, buffer, capacity), Result::kWantRead);
    size_t got = 0;
    const int ret = SSL_read_ex(ssl_.get(), buffer, capacity, &got);
    if (ret == 1) return {Result::kBytes, got, true};
    return FromSsl(ret, true);
}

StreamChannel::Result StreamChannel::Write(const char* bytes, size_t length) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::kHandshaking) return {Result::kRefused};
    if (mode_ == Mode::kPlain)
        return FromSocket(os::SendSome(fd_, bytes, length), Result::kWantWrite);
    size_t written = 0;
    const int ret = SSL_write_ex(ssl_.get(), bytes, length, &written);
    if (ret == 1) return {Result::kBytes, written, true};
    // Under TLS a write can also ask for readability, so the caller must wait for what the result
    // names.
    return FromSsl(ret, false);
}

ConnectionFault StreamChannel::HandshakeFault() const {
    std::lock_guard lock(mutex_);
    // A failed Handshake leaves the session in place for this; Rebind drops it, so the fault has
    // to be fetched first.
    return DescribeHandshakeFailure(ssl_.get());
}

bool StreamChannel::ChannelBinding(StrView8 type, EditStr8& out) const {
    std::lock_guard lock(mutex_);
    out.Zero();
    // The mode is tested first, so a missing or unfinished session is not asked.
    return mode_ == Mode::kTls && TlsChannelBinding(ssl_.get(), type, out);
}

}  // namespace quillo::net
