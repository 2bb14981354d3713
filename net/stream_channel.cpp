#include "net/stream_channel.h"

#include <openssl/err.h>

#include "net/tls/socket_bio.h"

namespace quillo::net {

void StreamChannel::BeginTls(SslPtr session) {
    std::lock_guard lock(mutex_);
    ssl_ = std::move(session);
    mode_ = Mode::kHandshaking;
}

StreamChannel::Mode StreamChannel::CurrentMode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

StreamChannel::Result StreamChannel::FromSsl(int ret, bool reading) {
    const int error = SSL_get_error(ssl_.get(), ret);
    // The error queue is per thread; leave it empty for the next call on this thread.
    ERR_clear_error();
    switch (error) {
        case SSL_ERROR_WANT_READ: return {Result::kWantRead};
        case SSL_ERROR_WANT_WRITE: return {Result::kWantWrite};
        case SSL_ERROR_ZERO_RETURN: return {reading ? Result::kEnd : Result::kFailed};
        default: return {Result::kFailed};
    }
}

StreamChannel::Result StreamChannel::Handshake() {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::kTls) return {Result::kBytes};
    if (mode_ != Mode::kHandshaking || !ssl_) return {Result::kFailed};
    if (SSL_get_rbio(ssl_.get()) == nullptr && !AttachSocket(ssl_.get(), fd_)) return {Result::kFailed};
    const int ret = SSL_connect(ssl_.get());
    if (ret == 1) {
        mode_ = Mode::kTls;
        return {Result::kBytes};
    }
    return FromSsl(ret, false);
}

StreamChannel::Result StreamChannel::Read(char* buffer, size_t capacity) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::kHandshaking) return {Result::kWantRead};
    if (mode_ == Mode::kPlain) {
        const os::IoResult r = os::Receive(fd_, buffer, capacity);
        switch (r.kind) {
            case os::IoResult::kBytes: return {Result::kBytes, r.bytes, false};
            case os::IoResult::kEnd: return {Result::kEnd};
            case os::IoResult::kWouldBlock: return {Result::kWantRead};
            case os::IoResult::kFailed: return {Result::kFailed};
        }
        return {Result::kFailed};
    }
    size_t got = 0;
    const int ret = SSL_read_ex(ssl_.get(), buffer, capacity, &got);
    if (ret == 1) return {Result::kBytes, got, true};
    return FromSsl(ret, true);
}

StreamChannel::Result StreamChannel::Write(const char* bytes, size_t length) {
    std::lock_guard lock(mutex_);
    if (mode_ == Mode::kHandshaking) return {Result::kRefused};
    if (mode_ == Mode::kPlain) {
        const os::IoResult r = os::SendSome(fd_, bytes, length);
        switch (r.kind) {
            case os::IoResult::kBytes: return {Result::kBytes, r.bytes, false};
            case os::IoResult::kWouldBlock: return {Result::kWantWrite};
            default: return {Result::kFailed};
        }
    }
    size_t written = 0;
    const int ret = SSL_write_ex(ssl_.get(), bytes, length, &written);
    if (ret == 1) return {Result::kBytes, written, true};
    return FromSsl(ret, false);
}

bool StreamChannel::HasBufferedInput() const {
    std::lock_guard lock(mutex_);
    return mode_ == Mode::kTls && SSL_has_pending(ssl_.get()) == 1;
}

}  // namespace quillo::net
