#include "net/worker_link.h"

#include <chrono>
#include <cstring>

#include "net/socket_dispatcher.h"
#include "platform/main_loop.h"

namespace quillo::net {

WorkerLink::WorkerLink(uintptr_t key, platform::MainLoop& loop, os::Descriptor socket,
                       const char* host, uint16_t port)
    : key_(key), port_(port), socket_(std::move(socket)), channel_(socket_.Fd()), loop_(&loop) {
    const size_t length = host != nullptr ? strnlen(host, kHostCapacity) : kHostCapacity;
    if (length < kHostCapacity) std::memcpy(host_, host, length);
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
    return stop_;
}

void WorkerLink::Post(uint32_t message, intptr_t lparam) {
    std::lock_guard lock(mutex_);
    if (loop_ != nullptr) loop_->Post(&SocketDispatcher(), message, key_, lparam);
}

void WorkerLink::PostChunk(std::unique_ptr<ReceivedChunk> chunk, bool through_tls) {
    std::unique_lock lock(mutex_);
    inbox_changed_.wait(lock, [&] {
        return loop_ == nullptr || (plain_refused_ && !through_tls) || inbox_.size() < kInboxLimit;
    });
    if (loop_ == nullptr || (plain_refused_ && !through_tls)) return;
    inbox_.push_back(std::move(chunk));
    loop_->Post(&SocketDispatcher(), kSocketData, key_, 0);
}

void WorkerLink::MarkFinished() {
    std::lock_guard lock(mutex_);
    finished_ = true;
    finished_changed_.notify_all();
}

std::unique_ptr<ReceivedChunk> WorkerLink::TakeChunk() {
    std::lock_guard lock(mutex_);
    if (inbox_.empty()) return nullptr;
    std::unique_ptr<ReceivedChunk> chunk = std::move(inbox_.front());
    inbox_.pop_front();
    inbox_changed_.notify_all();
    return chunk;
}

void WorkerLink::RefusePlainInput() {
    std::lock_guard lock(mutex_);
    plain_refused_ = true;
    inbox_.clear();
    inbox_changed_.notify_all();
}

void WorkerLink::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        loop_ = nullptr;
        inbox_.clear();
        inbox_changed_.notify_all();
    }
    wake_.Raise();
    // Also tells the peer at once, even when the thread is held up in a name lookup.
    os::ShutdownBoth(socket_.Fd());
}

bool WorkerLink::WaitFinished(int timeout_ms) {
    std::unique_lock lock(mutex_);
    return finished_changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                      [this] { return finished_; });
}

}  // namespace quillo::net
