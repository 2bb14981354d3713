/*
 * Carries bytes between loopback sockets and the scripted service on one thread. Each round of
 * Serve polls the listeners, the stop and wake descriptors and the open links, hands received
 * bytes to the clients, accepts newcomers, then lets Collect move output to the sockets and drop
 * finished links. The service is shared with the test's threads, so the round handles it under
 * mutex_ and afterwards signals waiters and runs the hook without the lock. Work done from a test
 * thread reaches the sockets through Wake, which cuts the poll short.
 */
#include "tests/peers/oscar_peer_server.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>

#include "tests/peers/loopback_listener.h"

namespace quillo::peers {
namespace {

// An interrupted call counts as well: the socket is still good, and the next poll reports it
// again.
bool WouldBlock() { return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR; }

}  // namespace

struct OscarPeerServer::Link {
    int fd = -1;
    std::unique_ptr<OscarPeer::Client> client;
    // Bytes taken from the client that the socket has not accepted yet; while any remain, Serve
    // also polls for POLLOUT.
    std::string out;
    bool gone = false;  // the other side closed or the socket failed
};

OscarPeerServer::OscarPeerServer() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    auth_fd_ = ListenOnLoopback(auth_port_);
    main_fd_ = ListenOnLoopback(main_port_);
    // On failure both ports read 0 and the thread never starts; the destructor closes whichever
    // descriptors were opened.
    if (auth_fd_ < 0 || main_fd_ < 0 || wake_fd_ < 0) {
        auth_port_ = main_port_ = 0;
        return;
    }
    // Set before the thread starts, so no login can be answered without the address.
    peer_.SetMainAddress("127.0.0.1:" + std::to_string(main_port_));
    thread_ = std::thread([this] { Serve(); });
}

OscarPeerServer::~OscarPeerServer() {
    stop_.Raise();
    // The join comes first because the thread uses links_ and the descriptors. Each client is then
    // forgotten by the service while its object still exists.
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        for (auto& link : links_) {
            peer_.Forget(link->client.get());
            close(link->fd);
        }
        links_.clear();
    }
    for (int fd : {auth_fd_, main_fd_, wake_fd_})
        if (fd >= 0) close(fd);
}

void OscarPeerServer::Wake() {
    const uint64_t one = 1;
    // An eventfd adds up its writes, so several wakes before the next poll merge into one and a
    // single read resets them.
    if (wake_fd_ >= 0) (void)!write(wake_fd_, &one, sizeof one);
}

bool OscarPeerServer::WaitUntil(const std::function<bool(OscarPeer&)>& done, int timeout_ms) {
    std::unique_lock lock(mutex_);
    // The predicate runs under the lock, once before waiting and again after each round of Serve.
    // A change made through With is noticed too, since its Wake causes a round. On timeout the
    // result is the predicate's last value.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return done(peer_); });
}

void OscarPeerServer::SetOnChange(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    on_change_ = std::move(hook);
}

void OscarPeerServer::AcceptFrom(int listen_fd, bool main_server) {
    // Ends only when accept4 returns a negative value, so the listeners must be non-blocking or
    // the thread would hang here with the lock held.
    for (;;) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        auto link = std::make_unique<Link>();
        link->fd = fd;
        link->client = peer_.Accept(main_server);
        links_.push_back(std::move(link));
    }
}

void OscarPeerServer::Flush(Link& link) {
    while (!link.out.empty() && !link.gone) {
        // A partial send keeps the unsent tail in out. MSG_NOSIGNAL turns a write to a closed
        // connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(link.fd, link.out.data(), link.out.size(), MSG_NOSIGNAL);
        if (n > 0) {
            link.out.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && WouldBlock()) {
            return;  // the rest goes when the socket can take it
        } else {
            link.gone = true;
        }
    }
}

void OscarPeerServer::Collect() {
    // Visits links without socket events too, because one client's packet can produce output for
    // another.
    for (auto& link : links_) {
        link->out += link->client->TakeOutput();
        Flush(*link);
    }
    std::erase_if(links_, [this](const std::unique_ptr<Link>& link) {
        // A client that the service closed keeps its link until its last bytes are sent; a gone
        // link is dropped with whatever is left.
        const bool ended = link->client->Closed() && link->out.empty();
        if (!link->gone && !ended) return false;
        peer_.Forget(link->client.get());
        // Our side ends first: what the client still sends is read away so that the close stays
        // orderly.
        shutdown(link->fd, SHUT_WR);
        char scrap[512];
        while (recv(link->fd, scrap, sizeof scrap, 0) > 0) {
        }
        close(link->fd);
        return true;
    });
}

int OscarPeerServer::HeldOutputWaitMs() {
    std::lock_guard lock(mutex_);
    std::optional<std::chrono::steady_clock::time_point> first;
    for (const auto& link : links_) {
        const auto due = link->client->HeldUntil();
        if (due && (!first || *due < *first)) first = due;
    }
    if (!first) return -1;
    // Rounded up so that poll does not wake early: 0.4 ms left gives 1, where 0 would make the
    // loop spin until the output is due. A time already past gives 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(*first - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

void OscarPeerServer::Serve() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{auth_fd_, POLLIN, 0},
                    {main_fd_, POLLIN, 0},
                    {stop_.Fd(), POLLIN, 0},
                    {wake_fd_, POLLIN, 0}});
        constexpr size_t kFirstLink = 4;
        // POLLOUT is asked for only with output pending, since an idle socket is nearly always
        // writable and poll would return at once.
        for (const auto& link : links_)
            fds.push_back(
                {link->fd, static_cast<short>(POLLIN | (link->out.empty() ? 0 : POLLOUT)), 0});
        if (poll(fds.data(), fds.size(), HeldOutputWaitMs()) < 0 && errno != EINTR) return;
        if (stop_.Raised()) return;
        uint64_t wakes = 0;
        if (fds[3].revents != 0) (void)!read(wake_fd_, &wakes, sizeof wakes);

        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            // Existing links first: those accepted now have no entry in fds.
            for (size_t i = 0; i + kFirstLink < fds.size() && i < links_.size(); ++i) {
                // Entry i + 4 belongs to links_[i]: links are removed only in Collect, after this
                // loop. Hang-ups and errors go through recv as well, so the last bytes are read
                // before the link is marked gone.
                if ((fds[i + kFirstLink].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                Link& link = *links_[i];
                char buffer[4096];
                for (;;) {
                    const ssize_t n = recv(link.fd, buffer, sizeof buffer, 0);
                    if (n > 0) {
                        link.client->Receive(std::string_view(buffer, static_cast<size_t>(n)));
                        continue;
                    }
                    if (n < 0 && WouldBlock()) break;
                    link.gone = true;
                    break;
                }
            }
            if (fds[0].revents != 0) AcceptFrom(auth_fd_, false);
            if (fds[1].revents != 0) AcceptFrom(main_fd_, true);
            Collect();
            // Copied under the lock and called after it is released, so the hook may use With or
            // Read without deadlock.
            hook = on_change_;
        }
        changed_.notify_all();
        if (hook) hook();
    }
}

}  // namespace quillo::peers
