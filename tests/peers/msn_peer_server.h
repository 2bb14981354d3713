// Serves the scripted MSN service (msn_peer.h) on loopback sockets: four listening ports
// (dispatch, notification, the notification server a redirect names, switchboard) and every
// client connection, all driven by one thread that waits in poll. Tests reach the service only
// through With, under the server's lock; the thread then delivers whatever it produced.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/peers/msn_peer.h"

namespace quillo::peers {

class MsnPeerServer {
  public:
    // Listens on four ports of the system's choice and tells the service its addresses.
    MsnPeerServer();
    // Stops the thread and closes every socket.
    ~MsnPeerServer();
    MsnPeerServer(const MsnPeerServer&) = delete;
    MsnPeerServer& operator=(const MsnPeerServer&) = delete;

    bool Listening() const { return listening_; }
    uint16_t PortOf(MsnPeer::Port port) const { return ports_[static_cast<size_t>(port)]; }

    // Runs f on the service under the lock, then lets the thread deliver its output.
    template <class F>
    auto With(F&& f) {
        struct Wake {
            MsnPeerServer& server;
            ~Wake() { server.Wake(); }
        } wake{*this};
        std::lock_guard lock(mutex_);
        return f(peer_);
    }

    // Waits (bounded) until done holds for the service; it is checked under the lock each time
    // the server has handled what its clients sent.
    bool WaitUntil(const std::function<bool(MsnPeer&)>& done, int timeout_ms = 10000);

  private:
    struct Connection {
        int fd = -1;
        std::unique_ptr<MsnPeer::Client> client;
        std::string unsent;
    };

    void Wake();
    void Run();
    void AcceptOn(size_t listener);
    // Reads what arrived; false when the client went away.
    bool ReadFrom(Connection& c);
    // Writes what the service has for the client; false when the connection is done.
    bool Flush(Connection& c);

    MsnPeer peer_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::array<int, 4> listeners_{-1, -1, -1, -1};
    std::array<uint16_t, 4> ports_{};
    bool listening_ = false;
    int stop_fd_ = -1;
    int wake_fd_ = -1;
    std::vector<std::unique_ptr<Connection>> connections_;  // server thread only
    std::thread thread_;
};

}  // namespace quillo::peers
