// Listening sockets for the scripted servers.
#pragma once

#include <cstdint>

namespace quillo::peers {

// A non-blocking socket listening on 127.0.0.1 at a port the system picks (written to port);
// -1 on failure.
int ListenOnLoopback(uint16_t& port);

// A port on 127.0.0.1 that nobody listens on any more: connections to it are refused. 0 when
// none could be found.
uint16_t RefusingLoopbackPort();

}  // namespace quillo::peers
