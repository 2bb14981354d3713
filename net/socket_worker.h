// The loop-thread side of a connection's socket: starts the worker thread (at once, or when the
// data connection comes up), turns the thread's messages into its Connection's events, delivers
// the received chunks from the link's inbox, sends, and closes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "core/text/str.h"
#include "net/connect_target.h"
#include "net/send_limits.h"
#include "net/socket_messages.h"
#include "platform/main_loop.h"

namespace quillo::net {

class Connection;
class DataConnection;
class WorkerLink;

// Where one connection attempt goes, and how its server is checked.
struct ConnectSpec {
    StrView8 host;
    int32_t port = 0;
    bool secure = false;  // TLS from the first byte
    // The name TLS checks the certificate against and sends (SNI); empty: the host connected to.
    StrView8 tls_name;
    // When set, its targets are tried in turn in place of host, port and secure, until one
    // connects; the last failure's fault is reported, or a rejected certificate's if any.
    ConnectPlanner planner;
    SendLimits limits;
};

class SocketWorker {
  public:
    enum State : int32_t { kIdle = 0, kConnecting = 1, kWaiting = 2, kConnected = 3 };

    // The longest wait of Close for the thread to end.
    static constexpr int kCloseWaitMs = 1000;
    // The most bytes delivered to the listener per loop message (a received block is never
    // bigger); the rest waits for the next turn of the loop, so commands, timers and other
    // connections are served in between.
    static constexpr int32_t kDeliveryBudget = 16 * 1024;

    SocketWorker(Connection& owner, platform::MainLoop& loop, DataConnection& data);
    // Closes, and leaves both registries; messages still queued for it are ignored.
    ~SocketWorker();
    SocketWorker(const SocketWorker&) = delete;
    SocketWorker& operator=(const SocketWorker&) = delete;

    // Loop thread. Starts a connection attempt as spec says (a host or name of 100 characters or
    // more is not taken, so the attempt fails to resolve or to check). False when no socket or
    // TLS session could be made; otherwise the result arrives as messages.
    bool Start(const ConnectSpec& spec);
    // Loop thread. Stops the thread (waiting at most kCloseWaitMs), drops queued chunks, becomes
    // idle. The owner is not told.
    void Close();
    // Loop thread. Queues all bytes for the thread to write, in order, and returns at once: the
    // count queued, or 0 when nothing was (an error message for this worker follows, unless TLS
    // is being set up). Bytes beyond the send limit fail the connection. After a failure nothing
    // more is queued on this attempt: the stream may end inside a command.
    int32_t Send(StrView8 bytes);
    // Loop thread. Sends the stream's last bytes, ends our direction and waits, at most until the
    // deadline, for the peer to end its own: a close with the peer's bytes still unread would
    // reset the connection and could throw away what we sent.
    int32_t SendLast(StrView8 bytes, std::chrono::steady_clock::time_point deadline);
    // Loop thread. The login exchange is over: reads no longer acknowledge at once.
    void EndLoginExchange();
    // Loop thread. Switches a connected plain stream to TLS; see Connection::StartTls.
    bool StartTls();
    // Loop thread. See StreamChannel::ChannelBinding; false when not connected.
    bool ChannelBinding(StrView8 type, EditStr8& out) const;

    int32_t State() const { return state_.load(); }
    // Loop thread. Connected over TLS, with no upgrade in progress.
    bool Encrypted() const;
    // Received bytes waiting for delivery.
    size_t BytesWaiting() const;

    // Registry (any thread, under the registry lock): post a message to this worker's current
    // connection attempt through its loop.
    void PostToSelf(uint32_t message, intptr_t lparam = 0);
    // Dispatcher (loop thread).
    void OnMessage(const platform::LoopMessage& message);

  private:
    void LaunchThread();
    void OnData();
    // Delivers blocks from the inbox up to the delivery budget.
    void Drain(WorkerLink& link);
    // Delivers every block left in the inbox. False when the attempt ended or the worker went
    // meanwhile (a listener's doing): then nothing more is to be reported for it.
    bool DeliverRest();
    void OnConnected();
    // Reports the end of the attempt, after delivering what arrived before it.
    void OnEnd(int32_t reason);
    // Stops early when the worker is closed, replaced, destroyed or switching to TLS meanwhile.
    void Deliver(const ReceivedChunk& chunk);
    void Rekey();

    Connection& owner_;
    platform::MainLoop& loop_;
    DataConnection& data_;
    std::atomic<int32_t> state_{kIdle};
    uintptr_t key_ = 0;         // written under the registry lock
    bool upgrading_ = false;    // StartTls asked, handshake not yet confirmed
    bool send_failed_ = false;  // a send of this attempt failed; its error is on its way
    std::shared_ptr<WorkerLink> link_;
    std::thread thread_;
    bool draining_ = false;
    // The blocks of the delivery under way; kept so that its slots are not allocated each time.
    std::vector<std::unique_ptr<ReceivedChunk>> batch_;
    // Expires when the worker is destroyed; deliveries check it after every listener call.
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace quillo::net
