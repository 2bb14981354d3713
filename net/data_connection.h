// The program's data connection, one per process. On Linux the network is simply there
// (AlwaysConnected): sockets connect at once and no thread watches anything. With a connection
// manager that must bring a link up (the tests script one), a socket that must connect waits and
// Establish asks the manager for the link; a watching thread follows the status, starts the
// waiting sockets when it comes up, fails every active socket when it goes down or fails, and
// shows the error report on a failure.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "core/text/str.h"
#include "net/connection_error_reporter.h"
#include "net/connection_manager.h"

namespace quillo::net {

// Pauses of the watching thread: after the request, and before each status check.
struct DataConnectionPacing {
    int after_request_ms = 1000;
    int between_checks_ms = 100;
};

class DataConnection {
  public:
    static constexpr int32_t kOk = 0;

    explicit DataConnection(ConnectionManager& manager,
                            ConnectionErrorReporter& reporter = SilentConnectionErrorReporter(),
                            DataConnectionPacing pacing = {});
    // Stops the watching thread and waits for it.
    ~DataConnection();
    DataConnection(const DataConnection&) = delete;
    DataConnection& operator=(const DataConnection&) = delete;

    // Loop thread. Starts a request unless one is running (then kOk and nothing happens). kOk, or
    // the error of mapping the url to a destination network.
    int32_t Establish(StrView16 url, bool want_proxy);
    // Any thread. Always true for a manager that is always connected.
    bool IsConnected() const;
    bool IsEstablishing() const { return establishing_.load(); }
    // The last status value, or the error code of the last failed query.
    int32_t LastStatus() const { return last_status_.load(); }

    // The address that makes the system choose the Internet destination network.
    StrView16 ProbeUrl() const { return probe_url_; }
    void SetProbeUrl(StrView16 url) { probe_url_.Assign(url); }

  private:
    void Watch(bool want_proxy);
    // Sleeps up to ms; false when told to stop.
    bool Pause(int ms);
    void StopThread();
    // Fails every active socket and clears both flags (under the socket registry lock).
    void FailSockets();

    ConnectionManager& manager_;
    ConnectionErrorReporter& reporter_;
    const DataConnectionPacing pacing_;
    StrBuf16<128> probe_url_;
    NetworkDestination destination_;

    std::atomic<bool> establishing_{false};
    std::atomic<bool> connected_{false};
    std::atomic<int32_t> last_status_{0};

    std::mutex stop_mutex_;
    std::condition_variable stop_changed_;
    bool stop_ = false;
    std::thread thread_;
};

// The program's data connection: on Linux always connected.
DataConnection& DefaultDataConnection();

}  // namespace quillo::net
