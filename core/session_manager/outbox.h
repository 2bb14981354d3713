// Where messages typed while their service cannot send wait, durably: they survive a lost
// connection and a restart of the program, and go out once the service has signed in again.
// Every call commits before it returns, so that a message marked sent is never sent again.
// Called on the loop thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo {

struct QueuedMessage {
    int64_t id = 0;  // the outbox's own key
    // local_id is the number the message was given in this run of the program; 0 for a message
    // queued by an earlier run, whose number means nothing now.
    MessageRecord message;
    bool expired = false;  // waited longer than the outbox keeps messages
};

class Outbox {
  public:
    virtual ~Outbox() = default;

    // Stores the message as queued, under its local_id; false when it could not be stored (the
    // account's outbox is full, or the store failed), and then nothing was kept.
    virtual bool Queue(const MessageRecord& message, StrView8 own_account) = 0;
    // The messages of that account waiting, oldest first.
    virtual std::vector<QueuedMessage> Waiting(int32_t service, StrView8 own_account) = 0;
    // Marks the message sent under local_id, the number by which the service's later word on it
    // (event MessageDelivered, MessageNotDelivered, 242) names it. False when the mark could not be
    // written: the message must then not be sent.
    virtual bool MarkSent(int64_t id, uint32_t local_id) = 0;
    virtual void MarkFailed(int64_t id) = 0;
    // A message marked sent whose bytes never left (the connection failed under it) waits again
    // in its place; false when that could not be written.
    virtual bool MarkQueued(int64_t id) = 0;
    // What the service said of the outbox's message sent under local_id in this run: it arrived,
    // or it did not for the reason given (possibly empty). False when no outbox message carries
    // that number: the message was not one of the outbox's.
    virtual bool Reported(int32_t service, uint32_t local_id, bool delivered, StrView8 reason) = 0;

    // The key the last successful Queue gave its message; 0 when the outbox gives none.
    virtual int64_t LastQueuedId() const { return 0; }
    // Takes a message that is still waiting out of the outbox: it is never sent. False when it
    // is not waiting (sent, failed, unknown) or the outbox cannot cancel.
    virtual bool Cancel(int64_t /*id*/) { return false; }
    // A message that failed waits again, its age counted from now. False when it had not
    // failed, so that one failure is sent again at most once.
    virtual bool Requeue(int64_t /*id*/) { return false; }
};

}  // namespace quillo
