/*
 * Carries bytes between loopback sockets and a scripted service that works on bytes alone. One
 * thread sleeps in poll, accepts clients, feeds what they send to the service, then flushes what
 * the service wrote for each connection and removes those that ended. Test threads share the
 * service with it under one mutex; an eventfd wakes the thread after their calls, and a condition
 * variable tells waiting tests that state may have changed. A second eventfd ends the thread,
 * which must be joined before the sockets are closed.
 */
#include "tests/peers/msn_peer_server.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/peers/loopback_listener.h"

namespace quillo::peers {
namespace {

// Reading an eventfd sets its counter back to zero; without that, poll would report it readable on
// every pass and the loop would spin.
void Drain(int fd) {
    uint64_t value;
    (void)!read(fd, &value, sizeof value);
}

}  // namespace

MsnPeerServer::MsnPeerServer() {
    listening_ = true;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        listeners_[i] = ListenOnLoopback(ports_[i]);
        listening_ = listening_ && listeners_[i] >= 0;
    }
    const auto address = [this](MsnPeer::Port p) {
        return "127.0.0.1:" + std::to_string(PortOf(p));
    };
    // The addresses are built from ports_, so this has to follow the listening loop.
    peer_.SetAddresses(address(MsnPeer::Port::kNotification), address(MsnPeer::Port::kRedirected),
                       address(MsnPeer::Port::kSwitchboard));
    stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (listening_ && stop_fd_ >= 0 && wake_fd_ >= 0) thread_ = std::thread([this] { Run(); });
}

MsnPeerServer::~MsnPeerServer() {
    const uint64_t one = 1;
    // The thread goes first: until the join, connections_ belongs to it.
    if (stop_fd_ >= 0) (void)!write(stop_fd_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        for (auto& c : connections_) {
            close(c->fd);
            c->client.reset();
        }
        connections_.clear();
    }
    for (int fd : listeners_)
        if (fd >= 0) close(fd);
    if (stop_fd_ >= 0) close(stop_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
}

void MsnPeerServer::Wake() {
    const uint64_t one = 1;
    if (wake_fd_ >= 0) (void)!write(wake_fd_, &one, sizeof one);
}

// The condition is tested once before any waiting. It runs with mutex_ held, so it must not call
// With, which would lock the same mutex again.
bool MsnPeerServer::WaitUntil(const std::function<bool(MsnPeer&)>& done, int timeout_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return done(peer_); });
}

void MsnPeerServer::Run() {
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({stop_fd_, POLLIN, 0});
        fds.push_back({wake_fd_, POLLIN, 0});
        for (int fd : listeners_) fds.push_back({fd, POLLIN, 0});
        for (const auto& c : connections_)
            fds.push_back(
                {c->fd, static_cast<short>(POLLIN | (c->unsent.empty() ? 0 : POLLOUT)), 0});
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        if (fds[0].revents != 0) return;
        if (fds[1].revents != 0) Drain(wake_fd_);
        for (size_t i = 0; i < listeners_.size(); ++i)
            if (fds[2 + i].revents != 0) AcceptOn(i);
        // Connections accepted just now are not in fds yet; they are flushed below all the same.
        const size_t polled = fds.size() - 2 - listeners_.size();
        // Connection i sits at fds index 6 + i, after two eventfds and four listeners. Accepting
        // only appends and erasing waits for the end of the pass, which keeps both lists aligned.
        for (size_t i = 0; i < polled && i < connections_.size(); ++i) {
            if ((fds[2 + listeners_.size() + i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                !ReadFrom(*connections_[i])) {
                std::lock_guard lock(mutex_);
                connections_[i]->client.reset();
            }
        }
        changed_.notify_all();
        // Output may be due on any connection: the service writes to others than the sender.
        for (auto& c : connections_) {
            if (c->client && !Flush(*c)) {
                std::lock_guard lock(mutex_);
                c->client.reset();
            }
        }
        // Going backwards, an erase shifts only entries already visited.
        for (size_t i = connections_.size(); i-- > 0;) {
            if (connections_[i]->client) continue;
            // Unread bytes would turn the close into a reset that can overtake the last words.
            char buffer[4096];
            while (recv(connections_[i]->fd, buffer, sizeof buffer, 0) > 0) {
            }
            close(connections_[i]->fd);
            connections_.erase(connections_.begin() + static_cast<long>(i));
        }
    }
}

void MsnPeerServer::AcceptOn(size_t listener) {
    const int fd = accept4(listeners_[listener], nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    {
        std::lock_guard lock(mutex_);
        // The listener index doubles as the Port value, so listeners_ and the enum must keep the
        // same order: index 3 is kSwitchboard.
        c->client = peer_.Accept(static_cast<MsnPeer::Port>(listener));
    }
    connections_.push_back(std::move(c));
}

// Reads until the socket is empty, taking the lock for each chunk, so a test can look at the
// service between two chunks. A result of 0 is the client's orderly end and gives false.
bool MsnPeerServer::ReadFrom(Connection& c) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            std::lock_guard lock(mutex_);
            c.client->Receive(std::string_view(buffer, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
}

// Output is taken under the lock but sent without it. If 60 of 100 bytes go out, 40 stay in unsent
// and the result is true even for a closed client, which keeps the connection alive until they are
// sent.
bool MsnPeerServer::Flush(Connection& c) {
    bool closed = false;
    {
        std::lock_guard lock(mutex_);
        c.unsent += c.client->TakeOutput();
        closed = c.client->Closed();
    }
    while (!c.unsent.empty()) {
        const ssize_t n = send(c.fd, c.unsent.data(), c.unsent.size(), MSG_NOSIGNAL);
        if (n > 0) {
            c.unsent.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // POLLOUT resumes
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
    // The service ended the connection: its last words are out, so the stream ends in order.
    if (closed) shutdown(c.fd, SHUT_WR);
    return !closed;
}

}  // namespace quillo::peers
