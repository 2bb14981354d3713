// A loopback TCP relay between a client and a server that a test can cut, as a lost network
// would: every relayed connection is reset at once, and new connections are relayed again.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace quillo::integration {

class TcpForwarder {
  public:
    // Listens on 127.0.0.1 (a port of the system's choice) and relays to 127.0.0.1:target_port.
    explicit TcpForwarder(uint16_t target_port);
    ~TcpForwarder();
    TcpForwarder(const TcpForwarder&) = delete;
    TcpForwarder& operator=(const TcpForwarder&) = delete;

    // 0 when it could not listen.
    uint16_t Port() const { return port_; }
    // Resets every connection relayed now: the client sees a connection error, the server an end.
    void CutAll();
    int Accepted() const { return accepted_.load(); }

  private:
    struct Pair {
        int client;
        int server;
    };

    void Run();
    void Wake();
    void AcceptOne();
    // Moves what one side has sent to the other; false when the pair is done.
    static bool Relay(int from, int to);
    static void Close(const Pair& pair, bool reset_client);

    uint16_t target_port_;
    uint16_t port_ = 0;
    int listen_fd_ = -1;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> accepted_{0};
    std::vector<Pair> pairs_;  // relay thread only
    std::thread thread_;
};

}  // namespace quillo::integration
