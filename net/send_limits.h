// How much a connection may have waiting to be written, and how long its peer may take nothing
// while bytes wait, before the connection counts as lost.
#pragma once

#include <cstddef>

namespace quillo::net {

struct SendLimits {
    size_t queue_bytes = 4u << 20;
    int stall_ms = 5000;
};

}  // namespace quillo::net
