// Shows the user that the data connection failed. The user interface implements it (a message box
// naming the status value); by default nothing is shown.
#pragma once

#include <cstdint>

#include "core/text/str.h"

namespace quillo::net {

class ConnectionErrorReporter {
  public:
    virtual ~ConnectionErrorReporter() = default;
    // Called on the data connection's watching thread: an implementation hands it to its own
    // thread (for the user interface, by posting to the main loop). parameters is
    // "-CMERROR 0x<status in lower-case hex> -report".
    virtual void ReportConnectionError(uint32_t status, StrView8 parameters) = 0;
};

// Shows nothing.
ConnectionErrorReporter& SilentConnectionErrorReporter();

}  // namespace quillo::net
