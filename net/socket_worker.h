// The loop-thread side of a connection's socket: starts the worker thread (at once, or when the
// data connection comes up), turns the thread's messages into its Connection's events, delivers
// the received chunks from the link's inbox, sends, and closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "core/text/str.h"
#include "net/socket_messages.h"
#include "platform/main_loop.h"

namespace quillo::net {

class Connection;
class DataConnection;
class WorkerLink;

class SocketWorker {
  public:
    enum State : int32_t { kIdle = 0, kConnecting = 1, kWaiting = 2, kConnected = 3 };

    // The longest wait of Close for the thread to end.
    static constexpr int kCloseWaitMs = 1000;
    // The longest time Send waits for room in the socket's send buffer.
    static constexpr int kSendWaitMs = 5000;

    SocketWorker(Connection& owner, platform::MainLoop& loop, DataConnection& data);
    // Closes, and leaves both registries; messages still queued for it are ignored.
    ~SocketWorker();
    SocketWorker(const SocketWorker&) = delete;
    SocketWorker& operator=(const SocketWorker&) = delete;

    // Loop thread. Starts a connection attempt to host:port (a host of 100 characters or more is
    // not taken, so the attempt fails to resolve). False when no socket or TLS session could be
    // made; otherwise the result arrives as messages.
    bool Start(StrView8 host, int32_t port, bool secure);
    // Loop thread. Stops the thread (waiting at most kCloseWaitMs), drops queued chunks, becomes
    // idle. The owner is not told.
    void Close();
    // Loop thread. Writes all bytes; the count written, or 0 on failure (an error message for
    // this worker follows, unless nothing was written because TLS is being set up). After a
    // failure nothing more is written on this attempt: the stream may end inside a command.
    int32_t Send(StrView8 bytes);
    // Loop thread. Switches a connected plain stream to TLS; see Connection::StartTls.
    bool StartTls();
    // Loop thread. See StreamChannel::ChannelBinding; false when not connected.
    bool ChannelBinding(StrView8 type, EditStr8& out) const;

    int32_t State() const { return state_.load(); }

    // Registry (any thread, under the registry lock): post a message to this worker's current
    // connection attempt through its loop.
    void PostToSelf(uint32_t message, intptr_t lparam = 0);
    // Dispatcher (loop thread).
    void OnMessage(const platform::LoopMessage& message);

  private:
    void LaunchThread();
    void OnData();
    void OnConnected();
    void OnFailure(int32_t reason);
    // Delivers chunks from the inbox until it is empty. A delivery further up the stack (a
    // listener running a nested loop) leaves them there: taking them would let the thread read
    // on without limit while that delivery waits.
    void Drain();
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
    // Expires when the worker is destroyed; deliveries check it after every listener call.
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

}  // namespace quillo::net
