// How long a connection attempt may take to connect and to complete its TLS handshake. One
// setting for the whole program: the program applies the user's settings at start, tests set
// short ones. A step that runs out of time fails the attempt with a timed-out fault.
#pragma once

#include <cstdint>

namespace quillo {
class SettingsAccess;
}

namespace quillo::net {

struct ConnectionDeadlines {
    static constexpr int32_t kDefaultConnectMs = 20000;
    static constexpr int32_t kDefaultTlsMs = 20000;
    int32_t connect_ms = kDefaultConnectMs;
    int32_t tls_ms = kDefaultTlsMs;
};

// Any thread. Values of 0 or less take the defaults; attempts started later use them.
void SetConnectionDeadlines(ConnectionDeadlines deadlines);
ConnectionDeadlines CurrentConnectionDeadlines();
// Reads "Connect_deadline" and "TLS_deadline" (seconds; missing or 0: the defaults).
void ApplyConnectionDeadlines(const SettingsAccess& settings);

}  // namespace quillo::net
