// What one connection attempt's worker thread shares with the loop thread. Both hold it through a
// shared_ptr, so a thread that outlives its SocketWorker (a name lookup cannot be interrupted)
// only ever touches this object, and stops posting as soon as the loop side lets go.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "core/model/connection_fault.h"
#include "net/posix/socket_ops.h"
#include "net/socket_messages.h"
#include "net/stream_channel.h"

namespace quillo::platform {
class MainLoop;
}

namespace quillo::net {

class WorkerLink {
  public:
    static constexpr int32_t kHostCapacity = 100;
    // Chunks received but not yet taken by the loop side. The thread stops reading while the
    // inbox is full, so a peer that sends faster than the loop delivers is held back by TCP
    // instead of filling memory.
    static constexpr size_t kInboxLimit = 64;

    // host: zero-terminated, fewer than kHostCapacity characters (else it is left empty).
    WorkerLink(uintptr_t key, platform::MainLoop& loop, os::Descriptor socket, const char* host,
               uint16_t port);
    WorkerLink(const WorkerLink&) = delete;
    WorkerLink& operator=(const WorkerLink&) = delete;

    uintptr_t Key() const { return key_; }
    const char* Host() const { return host_; }
    uint16_t Port() const { return port_; }
    int SocketFd() const { return socket_.Fd(); }
    StreamChannel& Channel() { return channel_; }
    int WakeFd() const { return wake_.Fd(); }
    // Any thread: makes the thread look at its state again (stop, TLS upgrade, buffered input).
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

    // Worker thread.
    bool StopRequested() const;
    // Posts to the loop unless the loop side has let go.
    void Post(uint32_t message, intptr_t lparam = 0);
    // Queues a chunk and posts kSocketData, first waiting while the inbox is full. Bytes read
    // without TLS after a TLS upgrade was asked for are dropped: they did not come through the
    // secured stream.
    void PostChunk(std::unique_ptr<ReceivedChunk> chunk, bool through_tls);
    void MarkFinished();

    // Loop thread.
    std::unique_ptr<ReceivedChunk> TakeChunk();
    // From now on only bytes read through TLS are passed on; plain ones still queued are dropped.
    void RefusePlainInput();
    // No message is posted after this returns; the thread is woken and its socket shut down.
    void RequestStop();
    // Waits up to timeout_ms for the thread to end; true when it has.
    bool WaitFinished(int timeout_ms);

  private:
    const uintptr_t key_;
    const uint16_t port_;
    char host_[kHostCapacity] = {};
    os::Descriptor socket_;
    os::WakeEvent wake_;
    StreamChannel channel_;

    mutable std::mutex mutex_;
    std::condition_variable finished_changed_;
    std::condition_variable inbox_changed_;
    platform::MainLoop* loop_;  // null once the loop side has let go
    bool stop_ = false;
    bool plain_refused_ = false;
    bool finished_ = false;
    std::deque<std::unique_ptr<ReceivedChunk>> inbox_;
    ConnectionFault fault_;
    int32_t connect_ms_ = -1;  // < 0: no limit
    int32_t tls_ms_ = -1;
};

}  // namespace quillo::net
