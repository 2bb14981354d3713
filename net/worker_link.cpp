/*
 * Carries received blocks, state flags and wake-ups between a connection's worker thread and the
 * loop thread. The worker asks InboxHasRoom, then hands what it read to PostChunk, which queues
 * the block and posts kSocketData. The loop side takes blocks with TakeBatch, and EndDelivery
 * posts again if some are left. Emptied blocks go back to the worker through a spare list. One
 * mutex guards inbox, spares, flags and loop pointer; posting happens while it is held, so
 * clearing the pointer under it ends all posting.
 */
#include "net/worker_link.h"

#include <chrono>
#include <cstring>

#include "net/socket_dispatcher.h"
#include "platform/main_loop.h"

namespace quillo::net {

namespace {

// Copies a zero-terminated name that fits, with its end; one that does not stays empty.
void CopyName(const char* name, char (&out)[WorkerLink::kHostCapacity]) {
    std::memset(out, 0, sizeof out);
    // Null counts as too long. A name of 99 characters fits with its end; one of 100 leaves out
    // empty.
    const size_t length = name != nullptr ? strnlen(name, sizeof out) : sizeof out;
    if (length < sizeof out) std::memcpy(out, name, length);
}

}  // namespace

// Members initialise in declaration order, so socket_ must stay declared before channel_, which
// reads its descriptor here.
WorkerLink::WorkerLink(uintptr_t key, platform::MainLoop& loop, os::Descriptor socket,
                       const char* host, uint16_t port, SendLimits limits, const char* tls_name,
                       ConnectPlanner planner)
    : key_(key),
      port_(port),
      limits_(limits),
      planner_(std::move(planner)),
      socket_(std::move(socket)),
      channel_(socket_.Fd()),
      outgoing_(limits.queue_bytes),
      loop_(&loop) {
    CopyName(host, host_);
    if (tls_name != nullptr) CopyName(tls_name, tls_name_);
}

std::vector<ConnectTarget> WorkerLink::PlanTargets(bool secure) const {
    if (planner_) return planner_();
    return {ConnectTarget{host_, port_, secure}};
}

// Without a separate TLS name, TlsName() returns host_, so the name the certificate is checked
// against changes too.
void WorkerLink::Aim(const std::string& host, uint16_t port) {
    CopyName(host.c_str(), host_);
    port_ = port;
}

bool WorkerLink::RenewSocket() {
    os::Descriptor fresh = os::NewTcpSocket();
    std::lock_guard lock(mutex_);
    // Under the lock: RequestStop shuts down whichever socket is current, never a closed one.
    if (stop_ || closing_ || !fresh.Valid()) return false;
    socket_ = std::move(fresh);
    // The channel was given the old socket's descriptor and must be pointed at the new one.
    channel_.Rebind(socket_.Fd());
    return true;
}

void WorkerLink::SetFault(const ConnectionFault& fault) {
    std::lock_guard lock(mutex_);
    fault_ = fault;
}

ConnectionFault WorkerLink::TakeFault() {
    std::lock_guard lock(mutex_);
    ConnectionFault fault = fault_;
    fault_ = ConnectionFault();
    return fault;
}

bool WorkerLink::StopRequested() const {
    std::lock_guard lock(mutex_);
    return stop_ || closing_;
}

bool WorkerLink::FlushBeforeStop() const {
    std::lock_guard lock(mutex_);
    // A RequestStop that follows RequestClose turns this false, which ends the permission to
    // flush.
    return closing_ && !stop_;
}

void WorkerLink::Post(uint32_t message, intptr_t lparam) {
    std::lock_guard lock(mutex_);
    if (loop_ != nullptr) loop_->Post(&SocketDispatcher(), message, key_, lparam);
}

bool WorkerLink::InboxHasRoom() {
    std::lock_guard lock(mutex_);
    // Size check and flag share one lock, so TakeBatch cannot empty the inbox in between and miss
    // the wake-up.
    reader_waiting_ = inbox_.size() >= kInboxLimit;
    return !reader_waiting_;
}

void WorkerLink::PostDeliveryLocked() {
    if (delivery_posted_ || loop_ == nullptr) return;
    // Stays set until EndDelivery, so blocks arriving meanwhile add no second message.
    delivery_posted_ = true;
    loop_->Post(&SocketDispatcher(), kSocketData, key_, 0);
}

std::unique_ptr<ReceivedChunk> WorkerLink::PostChunk(std::unique_ptr<ReceivedChunk> chunk,
                                                     bool through_tls) {
    std::lock_guard lock(mutex_);
    if (loop_ == nullptr || (plain_refused_ && !through_tls)) return chunk;  // read into again
    inbox_.push_back(std::move(chunk));
    PostDeliveryLocked();
    if (spare_.empty()) return nullptr;
    std::unique_ptr<ReceivedChunk> next = std::move(spare_.back());
    spare_.pop_back();
    return next;
}

void WorkerLink::MarkFinished() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    finished_changed_.notify_all();
}

void WorkerLink::TakeBatch(Batch& batch, int32_t budget) {
    bool wake_reader = false;
    {
        std::lock_guard lock(mutex_);
        RecycleLocked(batch);
        int64_t taken = 0;
        // With a budget of 100 and blocks of 60 and 50 bytes, only the first is taken, since 110
        // exceeds it.
        while (!inbox_.empty() && (batch.empty() || taken + inbox_.front()->length <= budget)) {
            taken += inbox_.front()->length;
            batch.push_back(std::move(inbox_.front()));
            inbox_.pop_front();
        }
        // With a limit of 4, the reader is woken at 2 blocks left, not at 3.
        if (reader_waiting_ && inbox_.size() <= kInboxLimit / 2) {
            reader_waiting_ = false;
            wake_reader = true;
        }
    }
    if (wake_reader) Poke();
}

size_t WorkerLink::InboxBytes() const {
    std::lock_guard lock(mutex_);
    size_t bytes = 0;
    for (const std::unique_ptr<ReceivedChunk>& chunk : inbox_)
        bytes += static_cast<size_t>(chunk->length);
    return bytes;
}

void WorkerLink::Recycle(Batch& batch) {
    std::lock_guard lock(mutex_);
    RecycleLocked(batch);
}

void WorkerLink::RecycleLocked(Batch& batch) {
    // With an empty inbox, one spare and a batch of three, one block is kept and two are freed.
    const size_t keep = inbox_.empty() ? kSparesAtRest : kInboxLimit;
    for (std::unique_ptr<ReceivedChunk>& chunk : batch)
        if (spare_.size() < keep) spare_.push_back(std::move(chunk));
    batch.clear();  // frees the blocks not kept
    if (spare_.size() > keep) spare_.resize(keep);
}

void WorkerLink::EndDelivery() {
    std::lock_guard lock(mutex_);
    // Must be cleared first, or PostDeliveryLocked would return without posting.
    delivery_posted_ = false;
    if (!inbox_.empty()) PostDeliveryLocked();
}

void WorkerLink::DropInbox() {
    bool wake_reader = false;
    {
        std::lock_guard lock(mutex_);
        // A delivery already posted still arrives and finds nothing to take, so delivery_posted_
        // is left alone.
        inbox_.clear();
        wake_reader = reader_waiting_;
        reader_waiting_ = false;
        if (spare_.size() > kSparesAtRest) spare_.resize(kSparesAtRest);
    }
    if (wake_reader) Poke();
}

void WorkerLink::RefusePlainInput() {
    {
        std::lock_guard lock(mutex_);
        // PostChunk tests this under the same lock, so a plain block read earlier but handed over
        // later is refused too.
        plain_refused_ = true;
        inbox_.clear();
        reader_waiting_ = false;
    }
    Poke();
}

void WorkerLink::RequestClose() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        loop_ = nullptr;
        inbox_.clear();
    }
    wake_.Raise();
}

void WorkerLink::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        loop_ = nullptr;
        inbox_.clear();
        // Also tells the peer at once, even when the thread is held up in a name lookup.
        os::ShutdownBoth(socket_.Fd());
    }
    wake_.Raise();
}

bool WorkerLink::WaitFinished(int timeout_ms) {
    std::unique_lock lock(mutex_);
    // The predicate covers a thread that finished before the wait began, as well as spurious
    // wake-ups.
    return finished_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                      [this] { return finished_; });
}

}  // namespace quillo::net
