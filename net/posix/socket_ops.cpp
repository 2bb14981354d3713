/*
 * Wraps the socket, name-lookup, poll and eventfd calls and turns their return values and errno
 * into small results. Sockets are made non-blocking, so connecting, receiving and sending can
 * report that they would wait; the caller then waits in WaitSocket, together with a wake event,
 * and tries again. A connect in progress is finished by waiting for writability and then reading
 * PendingError. An interrupted receive, send or poll is repeated here.
 */
#include "net/posix/socket_ops.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace quillo::net::os {

void Ipv4Address::Bytes(unsigned char out[4]) const { std::memcpy(out, &network_order, 4); }

bool ParseDottedAddress(const char* text, Ipv4Address& address) {
    in_addr parsed{};
    // inet_aton reports failure by 0. The address is written only after success, so a failed parse
    // leaves the caller's value alone.
    if (text == nullptr || *text == 0 || inet_aton(text, &parsed) == 0) return false;
    address.network_order = parsed.s_addr;
    return true;
}

bool ResolveHost(const char* host, Ipv4Address& address) {
    if (host == nullptr || *host == 0) return false;
    if (ParseDottedAddress(host, address)) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) return false;
    bool ok = false;
    for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(sockaddr_in)) {
            address.network_order =
                reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
            ok = true;
            break;
        }
    }
    // The list from getaddrinfo has to be freed by its caller; the address was copied out before,
    // so nothing points into the list any more.
    freeaddrinfo(found);
    return ok;
}

Descriptor::~Descriptor() {
    if (fd_ >= 0) close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed before the new one is taken over, and the source is
        // set to -1 so that only one object closes it.
        if (fd_ >= 0) close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

Descriptor NewTcpSocket() {
    Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (socket.Valid()) {
        // Protocol commands are small and must leave at once.
        const int on = 1;
        setsockopt(socket.Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return socket;
}

ConnectStart StartConnect(int fd, Ipv4Address address, uint16_t port, int* error) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address.network_order;
    target.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return ConnectStart::kConnected;
    // After EINTR the kernel goes on connecting by itself, so the attempt is treated like
    // EINPROGRESS and not started again.
    if (errno == EINPROGRESS || errno == EINTR) return ConnectStart::kInProgress;
    if (error != nullptr) *error = errno;
    return ConnectStart::kFailed;
}

FaultReason ConnectErrorReason(int error) {
    switch (error) {
        case ECONNREFUSED:
            return FaultReason::kRefused;
        case ENETUNREACH:
        case EHOSTUNREACH:
        case ENETDOWN:
        case EHOSTDOWN:
        case EADDRNOTAVAIL:
            return FaultReason::kUnreachable;
        default:
            return FaultReason::kOther;
    }
}

int PendingError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the caller has to keep the result; when getsockopt
    // itself fails, its own errno is returned instead.
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

void ShutdownBoth(int fd) { shutdown(fd, SHUT_RDWR); }

void ShutdownWrite(int fd) { shutdown(fd, SHUT_WR); }

IoResult Receive(int fd, char* buffer, size_t capacity) {
    for (;;) {
        const ssize_t n = recv(fd, buffer, capacity, 0);
        if (n > 0) return {IoResult::kBytes, static_cast<size_t>(n)};
        // 0 bytes mean the end of the stream only if capacity is above 0.
        if (n == 0) return {IoResult::kEnd, 0};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoResult::kWouldBlock, 0};
        return {IoResult::kFailed, 0};
    }
}

IoResult SendSome(int fd, const char* bytes, size_t length) {
    for (;;) {
        // MSG_NOSIGNAL: a peer that has gone away is an error result, not a signal.
        const ssize_t n = send(fd, bytes, length, MSG_NOSIGNAL);
        if (n >= 0) return {IoResult::kBytes, static_cast<size_t>(n)};
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return {IoResult::kWouldBlock, 0};
        return {IoResult::kFailed, 0};
    }
}

WakeEvent::WakeEvent() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

void WakeEvent::Raise() {
    const uint64_t one = 1;
    // Raises add up in the eventfd counter, so several of them before a Clear still make one
    // wake-up.
    if (fd_.Valid()) (void)!write(fd_.Fd(), &one, sizeof one);
}

void WakeEvent::Clear() {
    uint64_t count = 0;
    // One read takes the whole counter back to 0; on an event that was not raised it returns at
    // once, because the descriptor is non-blocking.
    if (fd_.Valid()) (void)!read(fd_.Fd(), &count, sizeof count);
}

Readiness WaitReady(int socket_fd, bool for_write, int wake_fd, int timeout_ms) {
    return WaitSocket(socket_fd, !for_write, for_write, wake_fd, timeout_ms);
}

Readiness WaitSocket(int socket_fd, bool want_read, bool want_write, int wake_fd, int timeout_ms) {
    const short events = static_cast<short>((want_read ? POLLIN : 0) | (want_write ? POLLOUT : 0));
    // A socket of which nothing is wanted is left out: a hang-up would end every wait at once.
    pollfd fds[2] = {{events != 0 ? socket_fd : -1, events, 0}, {wake_fd, POLLIN, 0}};
    const nfds_t count = wake_fd >= 0 ? 2 : 1;
    Readiness ready;
    for (;;) {
        const int n = poll(fds, count, timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ready.failed = true;
            return ready;
        }
        break;
    }
    // poll reports errors and hang-ups even unasked, so they count as ready too, and the next call
    // on the socket tells them apart. After a timeout both flags stay false.
    ready.socket = fds[0].revents != 0;
    ready.wake = count == 2 && fds[1].revents != 0;
    return ready;
}

void QuickAck(int fd) {
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

}  // namespace quillo::net::os
