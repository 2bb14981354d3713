// A scripted TCP server on 127.0.0.1 for tests: it listens on a port of the system's choice and
// runs a test's script on a thread of its own. The script accepts the connections it expects and
// talks to them with the helpers of PeerConnection; every wait is bounded.
//
//   peers::ScriptedServer server;
//   server.Serve([](peers::PeerConnection& c) { return c.Expect("HELLO\r\n") && c.Send("OK\r\n");
//   });
//   ... connect the client to 127.0.0.1:server.Port() and pump its loop ...
//   EXPECT_TRUE(server.Finish());
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/peers/peer_connection.h"

namespace quillo::peers {

class TlsIdentity;

class ScriptedServer {
  public:
    // Plain TCP.
    ScriptedServer();
    // Direct TLS: Accept performs the server side of the handshake with this identity.
    explicit ScriptedServer(const TlsIdentity& identity);
    // Stops the script (every wait returns at once) and waits for its thread.
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    // 0 when the server could not listen.
    uint16_t Port() const { return port_; }

    // Runs script on the server's thread; call once. A false result fails Finish, with the
    // reason given to Fail (or a generic one).
    void Run(std::function<bool(ScriptedServer&)> script);
    // Accepts one connection and runs script on it; the connection closes (in order) afterwards.
    void Serve(std::function<bool(PeerConnection&)> script, int accept_timeout_ms = kPeerTimeoutMs);

    // Server thread: the next client (after the TLS handshake for a direct-TLS server), or null
    // when none came in time, the server stopped or the handshake failed (see LastAcceptError).
    std::unique_ptr<PeerConnection> Accept(int timeout_ms = kPeerTimeoutMs);
    const std::string& LastAcceptError() const { return accept_error_; }
    // Server thread: records a failure reason (the first one is kept) and returns false.
    bool Fail(std::string reason);

    // Test thread: waits for the script to end. Success when it returned true in time; a script
    // still running after timeout_ms is stopped and reported.
    ::testing::AssertionResult Finish(int timeout_ms = 4 * kPeerTimeoutMs);
    // True once the script has returned.
    bool Done() const;

  private:
    void Stop();

    const TlsIdentity* identity_ = nullptr;
    int listen_fd_ = -1;
    uint16_t port_ = 0;
    StopSignal stop_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable done_changed_;
    bool done_ = false;
    bool succeeded_ = false;
    std::string failure_;
    std::string accept_error_;  // server thread only
};

}  // namespace quillo::peers
