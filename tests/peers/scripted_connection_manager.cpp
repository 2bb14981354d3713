/*
 * Stands between a test thread, which queues answers and reads back records, and the thread that
 * calls the connection manager interface. WaitForChange blocks until an answer is queued or
 * Interrupt is called, and QueryStatus then takes one answer from the front. Requests and releases
 * are recorded and announced, so the test can wait for them. One mutex guards all the state, and
 * one condition variable serves both directions, which is why changes are announced with
 * notify_all.
 */
#include "tests/peers/scripted_connection_manager.h"

#include <chrono>

namespace quillo::peers {

void ScriptedConnectionManager::Play(uint32_t status) {
    std::lock_guard lock(mutex_);
    answers_.push_back({status, 0});
    changed_.notify_all();
}

void ScriptedConnectionManager::FailNextQuery(int32_t error) {
    std::lock_guard lock(mutex_);
    // Shares the queue with Play, so the failure keeps its turn: after Play(0x10) and then this
    // call, the first query gives 0x10 and the second fails.
    answers_.push_back({0, error});
    changed_.notify_all();
}

void ScriptedConnectionManager::FailNextRequest(int32_t error) {
    std::lock_guard lock(mutex_);
    next_request_error_ = error;
}

void ScriptedConnectionManager::FailNextMapping(int32_t error) {
    std::lock_guard lock(mutex_);
    next_mapping_error_ = error;
}

int ScriptedConnectionManager::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

net::ConnectionRequest ScriptedConnectionManager::LastRequest() const {
    std::lock_guard lock(mutex_);
    return last_request_;
}

std::vector<bool> ScriptedConnectionManager::Releases() const {
    std::lock_guard lock(mutex_);
    return releases_;
}

bool ScriptedConnectionManager::WaitForRequests(int count, int timeout_ms) {
    std::unique_lock lock(mutex_);
    // count is a total since construction, so requests made before this call count too.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return requests_ >= count; });
}

bool ScriptedConnectionManager::WaitForReleases(size_t count, int timeout_ms) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                             [&] { return releases_.size() >= count; });
}

int32_t ScriptedConnectionManager::MapDestination(StrView16 url,
                                                  net::NetworkDestination& destination) {
    std::lock_guard lock(mutex_);
    // The error applies to one call only, and destination is then left untouched.
    if (const int32_t error = next_mapping_error_; error != 0) {
        next_mapping_error_ = 0;
        return error;
    }
    // A destination that depends on the address, so that tests can see it passed on.
    destination = {};
    // Folds the low byte of each UTF-16 unit into the identifier by XOR, starting again at byte 0
    // when the address is longer.
    for (int32_t i = 0; i < url.Length(); ++i)
        destination.guid[static_cast<size_t>(i) % destination.guid.size()] ^=
            static_cast<uint8_t>(url.Data()[i]);
    return 0;
}

int32_t ScriptedConnectionManager::RequestConnection(const net::ConnectionRequest& request) {
    std::lock_guard lock(mutex_);
    // A request that is about to fail is counted and recorded as well.
    ++requests_;
    last_request_ = request;
    changed_.notify_all();
    const int32_t error = next_request_error_;
    next_request_error_ = 0;
    return error;
}

bool ScriptedConnectionManager::WaitForChange() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return interrupted_ || !answers_.empty(); });
    // An interrupt wins over queued answers, which stay for later. It is remembered if it comes
    // before the wait, and clearing it makes it end just one wait.
    if (interrupted_) {
        interrupted_ = false;
        return false;
    }
    return true;
}

void ScriptedConnectionManager::Interrupt() {
    std::lock_guard lock(mutex_);
    interrupted_ = true;
    changed_.notify_all();
}

int32_t ScriptedConnectionManager::QueryStatus(uint32_t& status) {
    std::lock_guard lock(mutex_);
    // Reached when a query comes without a queued answer; it fails at once instead of blocking,
    // and status is not changed.
    if (answers_.empty()) return static_cast<int32_t>(0x80004005);
    const Answer answer = answers_.front();
    answers_.pop_front();
    status = answer.status;
    return answer.error;
}

void ScriptedConnectionManager::Release(bool cache) {
    std::lock_guard lock(mutex_);
    releases_.push_back(cache);
    changed_.notify_all();
}

}  // namespace quillo::peers
