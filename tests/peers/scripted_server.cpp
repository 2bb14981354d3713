/*
 * Runs a test's script on its own thread against a loopback listener and reports the outcome to
 * the test. Run starts the thread; the script calls Accept for each client, and Serve wraps this
 * for scripts with a single connection. The script's result and first failure are stored under the
 * mutex, and Finish waits for them, stops the server and turns them into a test assertion. Stop
 * raises the signal that Accept and the connections poll, then joins the thread.
 */
#include "tests/peers/scripted_server.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "tests/peers/loopback_listener.h"
#include "tests/peers/test_certificate_authority.h"

namespace quillo::peers {

ScriptedServer::ScriptedServer() {
    uint16_t port = 0;
    listen_fd_ = ListenOnLoopback(port);
    // Without a listener port_ keeps its initial value, and Run reports a port of 0 as the
    // script's failure.
    if (listen_fd_ >= 0) port_ = port;
}

ScriptedServer::ScriptedServer(const TlsIdentity& identity) : ScriptedServer() {
    // Only the address is kept, so the identity must outlive the server.
    identity_ = &identity;
}

ScriptedServer::~ScriptedServer() {
    // The thread must have ended before the listening socket is closed, since Accept may still be
    // using it.
    Stop();
    if (listen_fd_ >= 0) close(listen_fd_);
}

void ScriptedServer::Stop() {
    stop_.Raise();
    if (thread_.joinable()) thread_.join();
}

void ScriptedServer::Run(std::function<bool(ScriptedServer&)> script) {
    // A second script is ignored while the first one's thread has not been joined.
    if (thread_.joinable()) return;
    thread_ = std::thread([this, script = std::move(script)] {
        const bool ok = port_ != 0 ? script(*this) : Fail("the server could not listen");
        // Locked only after the script has returned, because Fail takes the same mutex.
        std::lock_guard lock(mutex_);
        succeeded_ = ok;
        if (!ok && failure_.empty()) failure_ = "the script returned false";
        done_ = true;
        done_changed_.notify_all();
    });
}

void ScriptedServer::Serve(std::function<bool(PeerConnection&)> script, int accept_timeout_ms) {
    Run([script = std::move(script), accept_timeout_ms](ScriptedServer& server) {
        std::unique_ptr<PeerConnection> connection = server.Accept(accept_timeout_ms);
        if (!connection) return server.Fail("no client: " + server.LastAcceptError());
        // The connection is destroyed when this lambda returns, which closes it in order if the
        // script has not done so.
        if (!script(*connection)) {
            return server.Fail(connection->Failure().empty() ? "the script returned false"
                                                             : connection->Failure());
        }
        return true;
    });
}

std::unique_ptr<PeerConnection> ScriptedServer::Accept(int timeout_ms) {
    accept_error_.clear();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            const int on = 1;
            // Sends small writes at once instead of holding them back to be joined with later
            // ones.
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            auto connection = std::make_unique<PeerConnection>(fd, stop_);
            // The handshake gets the full timeout_ms again, so a TLS accept can take up to about
            // twice that time.
            if (identity_ != nullptr && !connection->StartTls(*identity_, timeout_ms)) {
                accept_error_ = connection->Failure();
                return nullptr;
            }
            return connection;
        }
        // These errors mean that no client is ready yet, the call was interrupted, or a client
        // left before it was accepted; in each case the wait goes on.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
            accept_error_ = std::string("accept failed: ") + strerror(errno);
            return nullptr;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            accept_error_ = "no connection within " + std::to_string(timeout_ms) + " ms";
            return nullptr;
        }
        pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {stop_.Fd(), POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(left.count())) > 0 && fds[1].revents != 0) {
            accept_error_ = "the server stopped";
            return nullptr;
        }
    }
}

bool ScriptedServer::Fail(std::string reason) {
    std::lock_guard lock(mutex_);
    if (failure_.empty()) failure_ = std::move(reason);
    return false;
}

bool ScriptedServer::Done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

::testing::AssertionResult ScriptedServer::Finish(int timeout_ms) {
    if (!thread_.joinable()) return ::testing::AssertionFailure() << "no script was started";
    bool finished = false;
    {
        std::unique_lock lock(mutex_);
        finished = done_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                          [this] { return done_; });
    }
    // Ends the waits of a script that is still running and joins its thread. finished keeps the
    // result of the wait above, so a script that ends only because of this stop is still reported
    // as too late, along with the failure it recorded.
    Stop();
    std::lock_guard lock(mutex_);
    if (!finished) {
        return ::testing::AssertionFailure()
               << "the server script did not finish within " << timeout_ms << " ms"
               << (failure_.empty() ? "" : ": ") << failure_;
    }
    if (!succeeded_) return ::testing::AssertionFailure() << "server script: " << failure_;
    return ::testing::AssertionSuccess();
}

}  // namespace quillo::peers
