/*
 * Relays loopback connections on one background thread, which sleeps in poll until a socket or the
 * wake pipe has something. The constructor opens the listener and starts the thread; each accepted
 * client is paired with a new connection to the target, and bytes are copied both ways until
 * either side ends. Other threads only set the atomic flags and write to the pipe, so pairs_ needs
 * no lock.
 */
#include "tests/integration/tcp_forwarder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace quillo::integration {
namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

TcpForwarder::TcpForwarder(uint16_t target_port) : target_port_(target_port) {
    // Non-blocking, so that draining the pipe in Run ends when it is empty and Wake never waits on
    // a full one.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        close(fd);
        return;
    }
    listen_fd_ = fd;
    port_ = ntohs(address.sin_port);
    // Started last, because Run uses listen_fd_ and the pipe at once. After an earlier return
    // there is no thread and port_ stays 0.
    thread_ = std::thread([this] { Run(); });
}

TcpForwarder::~TcpForwarder() {
    // The flag goes up before the wake-up so that Run sees it, and the descriptors are closed only
    // after the join, when Run no longer uses them.
    stop_ = true;
    Wake();
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) close(listen_fd_);
    for (int fd : wake_)
        if (fd >= 0) close(fd);
}

void TcpForwarder::CutAll() {
    cut_ = true;
    Wake();
}

void TcpForwarder::Wake() {
    if (wake_[1] >= 0) {
        const char byte = 1;
        (void)!write(wake_[1], &byte, 1);
    }
}

void TcpForwarder::Run() {
    while (!stop_) {
        // Pair i has its client at slot 2 + 2i and its server at 3 + 2i, so pair 1 uses slots 4
        // and 5.
        std::vector<pollfd> fds = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (const Pair& p : pairs_) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
        // Drained before cut_ is read: a CutAll arriving in between leaves its byte for the next
        // poll. The other order could swallow the byte and leave the cut waiting for traffic.
        if (fds[1].revents != 0) {
            char drain[64];
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (cut_.exchange(false)) {
            for (const Pair& p : pairs_) Close(p, true);
            pairs_.clear();
            // The poll results belong to pairs now closed; a waiting client is reported again by
            // the next poll.
            continue;
        }
        std::vector<Pair> kept;
        for (size_t i = 0; i < pairs_.size(); ++i) {
            const Pair& p = pairs_[i];
            const short client_events = fds[2 + 2 * i].revents;
            const short server_events = fds[3 + 2 * i].revents;
            // Hang-ups and errors also lead to Relay, whose read then fails or returns 0.
            const bool ok = (client_events == 0 || Relay(p.client, p.server)) &&
                            (server_events == 0 || Relay(p.server, p.client));
            if (ok)
                kept.push_back(p);
            else
                Close(p, false);
        }
        pairs_.swap(kept);
        // Accepting comes last because a new pair has no slots in this round's fds.
        if (fds[0].revents != 0) AcceptOne();
    }
    for (const Pair& p : pairs_) Close(p, false);
    pairs_.clear();
}

void TcpForwarder::AcceptOne() {
    const int client = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;
    const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in target = Loopback(target_port_);
    // If the target refuses, the client is closed and not counted in accepted_.
    if (server < 0 || connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
        if (server >= 0) close(server);
        close(client);
        return;
    }
    const int on = 1;
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    pairs_.push_back({client, server});
    ++accepted_;
}

bool TcpForwarder::Relay(int from, int to) {
    char buffer[16384];
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t sent = 0; sent < n;) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer
        // into an error instead of a SIGPIPE that would end the test program.
        const ssize_t w = send(to, buffer + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
        if (w <= 0) return false;
        sent += w;
    }
    return true;
}

void TcpForwarder::Close(const Pair& pair, bool reset_client) {
    if (reset_client) {
        // Lingering for zero seconds makes close send a reset, so it must be set before the close.
        const linger abort_on_close{1, 0};
        setsockopt(pair.client, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    }
    close(pair.client);
    close(pair.server);
}

}  // namespace quillo::integration
