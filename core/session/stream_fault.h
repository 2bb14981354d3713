// What a session does when its server sends what the protocol does not allow: the event that names
// the fault (the connection then counts as lost), and the watch that finds a frame the server
// began and never finished.
#pragma once

#include <cstdint>

#include "core/session/session_host.h"
#include "core/text/str.h"

namespace quillo {

// Raises ImEvent::MalformedStream for the service with cause as its text.
void RaiseMalformedStream(SessionHost& host, int32_t service, StrView8 cause);

// A frame whose announced length is not filled while a whole keep-alive period passes will not
// be: the server is stuck or hostile, and the session would wait for it for ever.
class UnfinishedFrameWatch {
  public:
    void FrameCompleted() { ++completed_; }
    // Called at every keep-alive with whether a frame is begun and not complete. True when one
    // was also begun at the previous keep-alive and none has completed since.
    bool StuckAtKeepAlive(bool frame_open);

  private:
    uint64_t completed_ = 0;
    uint64_t completed_at_check_ = 0;
    bool open_at_check_ = false;
};

}  // namespace quillo
