// The body of a socket worker's thread: resolve, connect, TLS handshake when asked for, then
// receive until the stream ends, an error occurs or the loop side stops it. It reports only by
// posting through its WorkerLink.
#pragma once

#include <memory>

namespace quillo::net {

class WorkerLink;

void RunSocketThread(const std::shared_ptr<WorkerLink>& link);

}  // namespace quillo::net
