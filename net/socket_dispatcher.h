// The process-wide receiver of every socket worker's loop messages. It finds the worker named by
// the message in the live registry and hands the message to it; messages for workers that are
// gone (or for an earlier connection attempt of a worker) are ignored.
#pragma once

#include "platform/main_loop.h"

namespace quillo::net {

platform::LoopTarget& SocketDispatcher();

}  // namespace quillo::net
