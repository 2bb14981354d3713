// A scripted server in a child process, so that its work and memory do not count against the
// client measured in this one.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "tests/peers/peer_connection.h"

namespace quillo::bench {

class ForkedServer {
  public:
    // Forks; the child accepts one connection, runs script on it and exits.
    explicit ForkedServer(std::function<bool(peers::PeerConnection&)> script);
    // Waits for the child; Succeeded tells how its script ended.
    ~ForkedServer();
    ForkedServer(const ForkedServer&) = delete;
    ForkedServer& operator=(const ForkedServer&) = delete;

    uint16_t Port() const { return port_; }
    bool Succeeded();

  private:
    pid_t child_ = -1;
    uint16_t port_ = 0;
    bool waited_ = false;
    bool succeeded_ = false;
};

}  // namespace quillo::bench
