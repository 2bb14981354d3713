// What one connection attempt's worker thread shares with the loop thread. Both hold it through a
// shared_ptr, so a thread that outlives its SocketWorker (a name lookup cannot be interrupted)
// only ever touches this object, and stops posting as soon as the loop side lets go.
//
// Received blocks go through the inbox. At most one delivery message per link is in the loop's
// queue at any time: the thread posts one when the inbox turns non-empty, and the loop side posts
// the next itself when it leaves blocks behind. So the loop's queue grows with the number of
// connections, never with the bytes received.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/model/connection_fault.h"
#include "net/connect_target.h"
#include "net/posix/socket_ops.h"
#include "net/send_limits.h"
#include "net/send_queue.h"
#include "net/socket_messages.h"
#include "net/stream_channel.h"

namespace quillo::platform {
class MainLoop;
}

namespace quillo::net {

class WorkerLink {
  public:
    static constexpr int32_t kHostCapacity = 100;
    // Blocks received but not yet taken by the loop side. The thread stops reading while the
    // inbox is full, so a peer that sends faster than the loop delivers is held back by TCP
    // instead of filling memory; it reads again once the loop side has taken half.
    static constexpr size_t kInboxLimit = 4;
    // Emptied blocks kept for reading into: as many as the inbox holds while bytes are waiting,
    // so a burst reads into the same blocks over and over; this many once the inbox is empty.
    static constexpr size_t kSparesAtRest = 2;
    // The blocks one delivery message hands over, taken and given back with one lock each.
    using Batch = std::vector<std::unique_ptr<ReceivedChunk>>;

    // host and tls_name: zero-terminated, fewer than kHostCapacity characters (else left empty).
    // tls_name is the name TLS checks the certificate against and sends; empty: the host. The
    // planner, when given, names the targets in place of host and port.
    WorkerLink(uintptr_t key, platform::MainLoop& loop, os::Descriptor socket, const char* host,
               uint16_t port, SendLimits limits = {}, const char* tls_name = nullptr,
               ConnectPlanner planner = {});
    WorkerLink(const WorkerLink&) = delete;
    WorkerLink& operator=(const WorkerLink&) = delete;

    uintptr_t Key() const { return key_; }
    // The target of the current attempt (worker thread; the loop thread reads them only once
    // connected, when they no longer change).
    const char* Host() const { return host_; }
    uint16_t Port() const { return port_; }
    // The name the server's certificate must carry: the one given, else the host connected to.
    const char* TlsName() const { return tls_name_[0] != 0 ? tls_name_ : host_; }
    // Worker thread. The targets to try in order: the planner's, or the host and port given.
    std::vector<ConnectTarget> PlanTargets(bool secure) const;
    // Worker thread, before the next attempt: the target it goes to (a host that does not fit is
    // left empty, so that it fails to resolve).
    void Aim(const std::string& host, uint16_t port);
    // Worker thread, before an attempt after the first: a new socket in place of the failed one.
    // False when none could be made or the loop side stopped the attempts.
    bool RenewSocket();
    int SocketFd() const { return socket_.Fd(); }
    StreamChannel& Channel() { return channel_; }
    SendQueue& Outgoing() { return outgoing_; }
    const SendLimits& Limits() const { return limits_; }
    int WakeFd() const { return wake_.Fd(); }
    // Any thread: makes the thread look at its state again (stop, TLS upgrade, bytes to send,
    // room in the inbox).
    void Poke() { wake_.Raise(); }
    void ClearPoke() { wake_.Clear(); }

    // Set by the loop thread before the thread starts: the longest connect and TLS handshake.
    void SetDeadlines(int32_t connect_ms, int32_t tls_ms) {
        connect_ms_ = connect_ms;
        tls_ms_ = tls_ms;
    }
    int32_t ConnectMs() const { return connect_ms_; }
    int32_t TlsMs() const { return tls_ms_; }
    // Worker thread: why the attempt failed, recorded before the error is posted. Loop thread:
    // taken when the error arrives.
    void SetFault(const ConnectionFault& fault);
    ConnectionFault TakeFault();

    // The longest time a closing thread goes on writing what was queued before the close.
    static constexpr int kFlushOnCloseMs = 500;

    // Worker thread. A close or a stop was asked for.
    bool StopRequested() const;
    // Only a close was asked for: queued bytes may still be written.
    bool FlushBeforeStop() const;
    // Posts to the loop unless the loop side has let go.
    void Post(uint32_t message, intptr_t lparam = 0);
    // False while the inbox is full; the thread is then poked when half of it has been taken.
    bool InboxHasRoom();
    // Queues a block (and posts a delivery unless one is on its way); returns an emptied block to
    // read into next, when one is spare. Bytes read without TLS after a TLS upgrade was asked
    // for are dropped: they did not come through the secured stream.
    std::unique_ptr<ReceivedChunk> PostChunk(std::unique_ptr<ReceivedChunk> chunk,
                                             bool through_tls);
    void MarkFinished();
    // Acknowledge every read at once instead of delaying the ACK (while a login exchange runs).
    bool QuickAck() const { return quick_ack_.load(std::memory_order_relaxed); }

    // Loop thread.
    // Bytes received and not yet taken.
    size_t InboxBytes() const;
    // Moves the waiting blocks into batch (emptied first), oldest first, while their bytes stay
    // within budget; the first block is always taken. Leaves batch empty when none waits.
    void TakeBatch(Batch& batch, int32_t budget);
    // Hands the blocks of batch back for reading into again and empties it.
    void Recycle(Batch& batch);
    // Ends the handling of a delivery message: posts the next when blocks are left.
    void EndDelivery();
    void DropInbox();
    // From now on only bytes read through TLS are passed on; plain ones still queued are dropped.
    void RefusePlainInput();
    void SetQuickAck(bool on) { quick_ack_.store(on, std::memory_order_relaxed); }
    // Our direction of the stream ends once every queued byte is written (a goodbye); the thread
    // reads on until the peer ends its own.
    void RequestEndAfterFlush() {
        end_after_flush_.store(true, std::memory_order_relaxed);
        Poke();
    }
    bool EndAfterFlush() const { return end_after_flush_.load(std::memory_order_relaxed); }
    // No message is posted after this returns; the thread is woken, writes what is still queued
    // (for at most kFlushOnCloseMs) and ends. RequestStop follows.
    void RequestClose();
    // No message is posted after this returns; the thread is woken and its socket shut down (no
    // new one is made after that).
    void RequestStop();
    // Waits up to timeout_ms for the thread to end; true when it has.
    bool WaitFinished(int timeout_ms);

  private:
    void PostDeliveryLocked();
    void RecycleLocked(Batch& batch);

    const uintptr_t key_;
    uint16_t port_;
    const SendLimits limits_;
    char host_[kHostCapacity] = {};
    char tls_name_[kHostCapacity] = {};
    const ConnectPlanner planner_;
    os::Descriptor socket_;
    os::WakeEvent wake_;
    StreamChannel channel_;
    SendQueue outgoing_;
    std::atomic<bool> quick_ack_{true};
    std::atomic<bool> end_after_flush_{false};

    mutable std::mutex mutex_;
    std::condition_variable finished_changed_;
    platform::MainLoop* loop_;  // null once the loop side has let go
    bool stop_ = false;
    bool closing_ = false;
    bool plain_refused_ = false;
    bool finished_ = false;
    bool delivery_posted_ = false;  // a kSocketData is queued or being handled
    bool reader_waiting_ = false;   // the thread found the inbox full
    std::deque<std::unique_ptr<ReceivedChunk>> inbox_;
    ConnectionFault fault_;
    int32_t connect_ms_ = -1;  // < 0: no limit
    int32_t tls_ms_ = -1;
    std::vector<std::unique_ptr<ReceivedChunk>> spare_;
};

}  // namespace quillo::net
