// Where the session manager reports every chat message that passes it, in and out, so that a
// history can keep them. Called on the loop thread with records borrowed for the call.
#pragma once

#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo {

class MessageLog {
  public:
    virtual ~MessageLog() = default;

    // An incoming message as the user interface gets it (stamped); own_account is the login of
    // the service's account.
    virtual void Incoming(const MessageRecord& message, StrView8 own_account) = 0;
    // A message the user sent; handed_over is false when no session of its service was running
    // to take it.
    virtual void Outgoing(const MessageRecord& message, StrView8 own_account, bool handed_over) = 0;
};

}  // namespace quillo
