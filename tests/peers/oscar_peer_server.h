// The scripted OSCAR service on real sockets: an authorisation server and a main server, each
// listening on a port of 127.0.0.1 that the system chooses, served by one thread that waits on
// every socket at once. Login replies name the main server's port.
//
//   peers::OscarPeerServer server;
//   server.With([](peers::OscarPeer& p) { p.AddAccount("111111", "secret", true); });
//   ... start a session on 127.0.0.1:server.AuthPort() and pump its loop ...
//   EXPECT_TRUE(server.Read([](const peers::OscarPeer& p) { return p.SignedIn("111111"); }));
//
// The service itself is reached only through With, Read and WaitUntil, under the server's lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "tests/peers/oscar_peer.h"
#include "tests/peers/peer_connection.h"

namespace quillo::peers {

class OscarPeerServer {
  public:
    OscarPeerServer();
    // Stops the thread and closes every connection.
    ~OscarPeerServer();
    OscarPeerServer(const OscarPeerServer&) = delete;
    OscarPeerServer& operator=(const OscarPeerServer&) = delete;

    // 0 when the server could not listen.
    uint16_t AuthPort() const { return auth_port_; }
    uint16_t MainPort() const { return main_port_; }

    // Runs f on the service under the lock and returns its result; whatever f makes the service
    // send goes out afterwards.
    template <class F>
    auto With(F&& f) {
        std::unique_lock lock(mutex_);
        if constexpr (std::is_void_v<std::invoke_result_t<F, OscarPeer&>>) {
            f(peer_);
            lock.unlock();
            Wake();
        } else {
            auto result = f(peer_);
            lock.unlock();
            Wake();
            return result;
        }
    }
    // Runs f on the service under the lock to read it; nothing is sent (a test may call it in a
    // loop without making the server work).
    template <class F>
    auto Read(F&& f) {
        std::lock_guard lock(mutex_);
        return f(static_cast<const OscarPeer&>(peer_));
    }
    // Waits until done holds for the service (checked after everything the server handles).
    bool WaitUntil(const std::function<bool(OscarPeer&)>& done, int timeout_ms = kPeerTimeoutMs);
    // Called on the server's thread, without the lock, after it handled what arrived: lets a
    // test wake the loop it pumps. Set it before clients connect.
    void SetOnChange(std::function<void()> hook);

  private:
    struct Link;

    void Serve();
    void AcceptFrom(int listen_fd, bool main_server);
    // Takes what the service has for each client; closes the links it ended or that went away.
    void Collect();
    void Flush(Link& link);
    // How long poll may wait before held-back output is due; -1 when none is held.
    int HeldOutputWaitMs();
    void Wake();

    int auth_fd_ = -1;
    int main_fd_ = -1;
    uint16_t auth_port_ = 0;
    uint16_t main_port_ = 0;
    StopSignal stop_;
    int wake_fd_ = -1;
    std::vector<std::unique_ptr<Link>> links_;  // server thread only

    std::mutex mutex_;
    std::condition_variable changed_;
    OscarPeer peer_;
    std::function<void()> on_change_;
    std::thread thread_;
};

}  // namespace quillo::peers
