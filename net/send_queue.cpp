/*
 * Passes bytes from the adding thread to the writing thread through two buffers, so that the lock
 * is held for appends, swaps and counts but not while a batch is written.
 */
#include "net/send_queue.h"

#include <algorithm>

namespace quillo::net {
namespace {

void Wipe(std::string& bytes) {
    std::fill(bytes.begin(), bytes.end(), '\0');
    bytes.clear();
}

}  // namespace

SendQueue::~SendQueue() {
    Wipe(writing_);
    Wipe(incoming_);
}

SendQueue::Added SendQueue::Add(std::string_view bytes) {
    std::lock_guard lock(mutex_);
    // Subtracting first avoids an overflow of pending plus size: with a limit of 10 and 7 pending,
    // 3 bytes fit and 4 are refused.
    if (bytes.size() > limit_ - std::min(pending_, limit_)) return Added::kFull;
    const bool was_empty = pending_ == 0;
    incoming_.append(bytes);
    pending_ += bytes.size();
    return was_empty ? Added::kQueuedIntoEmpty : Added::kQueued;
}

std::string_view SendQueue::Front() {
    if (written_ == writing_.size()) {
        Wipe(writing_);
        written_ = 0;
        std::lock_guard lock(mutex_);
        // writing_ is empty here, so the swap leaves incoming_ empty and keeps the bytes in order.
        writing_.swap(incoming_);
    }
    return std::string_view(writing_).substr(written_);
}

void SendQueue::Consumed(size_t count) {
    count = std::min(count, writing_.size() - written_);
    written_ += count;
    std::lock_guard lock(mutex_);
    pending_ -= count;
}

bool SendQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return pending_ == 0;
}

}  // namespace quillo::net
