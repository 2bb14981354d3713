/*
 * Holds the process-wide connect and TLS deadlines in two atomics, so they can be set and read
 * from different threads. Each value is atomic by itself, not the pair: a read during an update
 * may mix old and new.
 */
#include "net/connection_deadlines.h"

#include <atomic>

#include "core/session/settings_access.h"

namespace quillo::net {
namespace {

std::atomic<int32_t> connect_ms{ConnectionDeadlines::kDefaultConnectMs};
std::atomic<int32_t> tls_ms{ConnectionDeadlines::kDefaultTlsMs};

// Seconds from the settings, kept to a day so that the milliseconds fit.
int32_t SettingMs(const SettingsAccess& settings, StrView8 key) {
    const int64_t seconds = settings.GetInt(key);
    if (seconds <= 0) return 0;
    // 30 gives 30000, and 100000 is capped to 86400000, which fits int32_t. Zero or less has
    // already returned 0, which SetConnectionDeadlines turns into the default.
    return static_cast<int32_t>(seconds > 86400 ? 86400000 : seconds * 1000);
}

}  // namespace

void SetConnectionDeadlines(ConnectionDeadlines deadlines) {
    connect_ms =
        deadlines.connect_ms > 0 ? deadlines.connect_ms : ConnectionDeadlines::kDefaultConnectMs;
    tls_ms = deadlines.tls_ms > 0 ? deadlines.tls_ms : ConnectionDeadlines::kDefaultTlsMs;
}

ConnectionDeadlines CurrentConnectionDeadlines() {
    return ConnectionDeadlines{connect_ms.load(), tls_ms.load()};
}

void ApplyConnectionDeadlines(const SettingsAccess& settings) {
    SetConnectionDeadlines(ConnectionDeadlines{SettingMs(settings, "Connect_deadline"),
                                               SettingMs(settings, "TLS_deadline")});
}

}  // namespace quillo::net
