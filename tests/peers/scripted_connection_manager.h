// A connection manager for tests: the test plays the status values that the system would report
// (0x10 connected, 0x20 disconnected, 0x2B failed, 0x40 waiting...), and reads back what the
// data connection asked for. Thread-safe: the data connection's watching thread calls it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "net/connection_manager.h"

namespace quillo::peers {

class ScriptedConnectionManager final : public net::ConnectionManager {
  public:
    // The next status the watching thread sees.
    void Play(uint32_t status);
    // The next status query fails with this code.
    void FailNextQuery(int32_t error);
    // The next connection request (or mapping) fails with this code.
    void FailNextRequest(int32_t error);
    void FailNextMapping(int32_t error);

    int Requests() const;
    // Waits until count connection requests were made.
    bool WaitForRequests(int count, int timeout_ms);
    net::ConnectionRequest LastRequest() const;
    // The cache flag of every release so far.
    std::vector<bool> Releases() const;
    // Waits until count releases were made.
    bool WaitForReleases(size_t count, int timeout_ms);

    int32_t MapDestination(StrView16 url, net::NetworkDestination& destination) override;
    int32_t RequestConnection(const net::ConnectionRequest& request) override;
    bool WaitForChange() override;
    void Interrupt() override;
    int32_t QueryStatus(uint32_t& status) override;
    void Release(bool cache) override;

  private:
    struct Answer {
        uint32_t status;
        int32_t error;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Answer> answers_;
    bool interrupted_ = false;
    int32_t next_request_error_ = 0;
    int32_t next_mapping_error_ = 0;
    int requests_ = 0;
    net::ConnectionRequest last_request_;
    std::vector<bool> releases_;
};

}  // namespace quillo::peers
