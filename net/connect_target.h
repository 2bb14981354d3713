// The servers a connection may try, in the order it tries them. A planner finds them on the
// connection's worker thread, where a lookup (such as of DNS SRV records) may block.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quillo::net {

struct ConnectTarget {
    std::string host;
    uint16_t port = 0;
    bool direct_tls = false;  // TLS from the first byte

    bool operator==(const ConnectTarget&) const = default;
};

// Worker thread. It may outlive the connection it was given to (a thread held up in a lookup is
// left to end by itself), so it owns everything it uses.
using ConnectPlanner = std::function<std::vector<ConnectTarget>()>;

}  // namespace quillo::net
