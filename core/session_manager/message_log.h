// Where the session manager reports every chat message that passes it, in and out, so that a
// history can keep them. Called on the loop thread with records borrowed for the call.
#pragma once

#include <cstdint>

#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo {

class MessageLog {
  public:
    virtual ~MessageLog() = default;

    // An incoming message as the user interface gets it (stamped); own_account is the login of
    // the service's account.
    virtual void Incoming(const MessageRecord& message, StrView8 own_account) = 0;
    enum class Fate {
        kSent,    // handed to the service's session
        kQueued,  // waiting for the sign-on to finish
        kFailed,  // no session to take it, or no room to wait
    };

    // A message the user sent.
    virtual void Outgoing(const MessageRecord& message, StrView8 own_account, Fate fate) = 0;
    // Every message of the service that waited for its sign-on has gone to the session.
    virtual void WaitingSent(int32_t service) = 0;
    // A message that waited for the sign-on was not sent (event MessageNotSent).
    virtual void WaitingFailed(const MessageRecord& message) = 0;
    // The service said whether a sent message (by its local_id) arrived (event MessageDelivered,
    // MessageNotDelivered).
    virtual void DeliveryReported(const MessageRecord& report) { (void)report; }
    // A message the account sent from another device (event OwnMessageElsewhere, stamped): one of
    // the user's own lines of the conversation with its recipient.
    virtual void SentElsewhere(const MessageRecord& message, StrView8 own_account) {
        (void)message;
        (void)own_account;
    }
};

}  // namespace quillo
