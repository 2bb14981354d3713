/*
 * Follows the state of a data connection on a thread of its own and passes it on to the waiting
 * sockets. Establish maps the url, ends the previous thread and starts Watch, which requests the
 * connection and loops over status changes until a failure or a stop. The atomic flags carry the
 * state to other threads, while stop_ under stop_mutex_ and the manager's Interrupt carry the stop
 * the other way.
 */
#include "net/data_connection.h"

#include <chrono>

#include "core/text/str_format.h"
#include "net/always_connected.h"
#include "net/socket_registry.h"

namespace quillo::net {

DataConnection::DataConnection(ConnectionManager& manager, ConnectionErrorReporter& reporter,
                               DataConnectionPacing pacing)
    : manager_(manager), reporter_(reporter), pacing_(pacing), probe_url_(u"http://www.msn.com/") {}

DataConnection::~DataConnection() { StopThread(); }

bool DataConnection::IsConnected() const {
    return manager_.IsAlwaysConnected() || connected_.load();
}

void DataConnection::StopThread() {
    {
        std::lock_guard lock(stop_mutex_);
        stop_ = true;
    }
    // The thread may be sleeping in Pause or blocked in WaitForChange, so both are woken; the join
    // would otherwise hang on the latter.
    stop_changed_.notify_all();
    manager_.Interrupt();
    if (thread_.joinable()) thread_.join();
    // Cleared only after the join, or the old thread could miss the stop; left set, it would end
    // the next thread at its first Pause.
    std::lock_guard lock(stop_mutex_);
    stop_ = false;
}

int32_t DataConnection::Establish(StrView16 url, bool want_proxy) {
    if (manager_.IsAlwaysConnected() || establishing_.load()) return kOk;
    NetworkDestination destination;
    // Mapping comes before StopThread, so an error here leaves the flags and any earlier thread as
    // they were.
    if (const int32_t mapped = manager_.MapDestination(url, destination); mapped != 0)
        return mapped;
    // A previous watching thread has left its loop already (both flags are clear); let it end
    // before a new one starts, so that its last writes of the flags come first.
    StopThread();
    destination_ = destination;
    // Set before the thread exists, so a second Establish returns at once even if Watch has not
    // run yet.
    establishing_ = true;
    thread_ = std::thread([this, want_proxy] { Watch(want_proxy); });
    return kOk;
}

bool DataConnection::Pause(int ms) {
    std::unique_lock lock(stop_mutex_);
    if (ms <= 0) return !stop_;
    return !stop_changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_; });
}

void DataConnection::FailSockets() {
    std::lock_guard lock(SocketRegistry::Lock());
    SocketRegistry::FailAll();
    establishing_ = false;
    connected_ = false;
}

void DataConnection::Watch(bool want_proxy) {
    ConnectionRequest request;
    request.destination = destination_;
    if (want_proxy) request.flags |= ConnectionRequest::kFlagProxyHttp;
    last_status_ = 0;
    const bool requested = manager_.RequestConnection(request) == 0;
    bool cache_on_release = false;
    bool report_failure = !requested;
    bool lost = false;
    if (requested && Pause(pacing_.after_request_ms)) {
        for (;;) {
            if (!Pause(pacing_.between_checks_ms)) break;
            if (!manager_.WaitForChange()) {
                // StopThread interrupts even when no thread is running, which can end the first
                // wait of a later one. Only stop_ tells a real stop.
                if (!Pause(0)) break;
                continue;  // a stale interruption
            }
            uint32_t status = 0;
            if (const int32_t error = manager_.QueryStatus(status); error != 0) {
                // The state is unknown: no socket may be left waiting for it.
                last_status_ = error;
                lost = true;
                break;
            }
            last_status_ = static_cast<int32_t>(status);
            // Tested before the waiting bit, so 0x60 is a failure. Exactly 0x20 is released with
            // caching and not reported; 0x21 is reported and not cached.
            if ((status & kStatusFailureBit) != 0) {
                cache_on_release = status == kStatusDisconnected;
                report_failure = !cache_on_release;
                break;
            }
            if (status == kStatusConnected) {
                // Set before establishing_ is cleared, so there is no moment between the two with
                // both flags clear.
                connected_ = true;
                establishing_ = false;
                SocketRegistry::StartWaiting();
            } else if ((status & kStatusWaitingBit) != 0) {
                establishing_ = true;
            }
        }
    }
    // A requested stop leaves all three false: the sockets are not failed and nothing is reported.
    if (report_failure || cache_on_release || lost) FailSockets();
    if (report_failure) {
        StrBuf8<64> parameters;
        Format(parameters, "-CMERROR 0x%x -report", static_cast<uint32_t>(last_status_.load()));
        reporter_.ReportConnectionError(static_cast<uint32_t>(last_status_.load()), parameters);
    }
    establishing_ = false;
    connected_ = false;
    if (requested) manager_.Release(cache_on_release);
}

DataConnection& DefaultDataConnection() {
    // Declared first and so destroyed last: the connection's destructor still calls Interrupt on
    // it.
    static AlwaysConnected manager;
    static DataConnection connection(manager);
    return connection;
}

}  // namespace quillo::net
