// The bytes a connection was given to send and its worker thread has not written yet, in order.
// The loop thread adds; the worker thread writes from the front. The queue holds at most its
// limit: a peer that stops reading makes it full instead of growing memory without end.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace quillo::net {

class SendQueue {
  public:
    enum class Added { kQueued, kQueuedIntoEmpty, kFull };

    explicit SendQueue(size_t limit) : limit_(limit) {}
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Loop thread: all the bytes, or none when they would take the queue beyond its limit.
    // kQueuedIntoEmpty tells that the writer may be waiting for something else and needs waking.
    Added Add(std::string_view bytes);

    // Worker thread: the bytes to write next, empty when none wait. They stay the same, at the
    // same place, until Consumed takes them (TLS wants a write repeated with the same bytes).
    std::string_view Front();
    // Worker thread: count bytes of Front were written.
    void Consumed(size_t count);
    // Any thread.
    bool Empty() const;

  private:
    const size_t limit_;
    mutable std::mutex mutex_;
    std::string incoming_;  // under the mutex
    size_t pending_ = 0;    // under the mutex: bytes not yet written
    // Worker thread only: the batch being written and how much of it is written. A written batch
    // is overwritten before its buffer takes new bytes: it may have carried a password.
    std::string writing_;
    size_t written_ = 0;
};

}  // namespace quillo::net
