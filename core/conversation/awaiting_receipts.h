// Sent messages whose delivery the service may still confirm or refuse, by the id the service
// knows them under (an XMPP stanza id, an MSN transaction number, an OSCAR message cookie). Only
// the latest kLimit are kept: a service that never answers costs no more than that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/model/message_record.h"
#include "core/text/str.h"

namespace quillo {

class AwaitingReceipts {
  public:
    static constexpr size_t kLimit = 256;

    // Keeps the message's number and recipient (not its text) under the wire id.
    void Add(StrView8 wire_id, const MessageRecord& message);
    // The message sent under that wire id, removed; none when there is no such message.
    std::optional<MessageRecord> Take(StrView8 wire_id);
    // Whether a message with that number still waits (under any wire id).
    bool Holds(uint32_t local_id) const;
    // Forgets every wire id of the message with that number.
    void Drop(uint32_t local_id);
    size_t size() const { return entries_.size(); }
    // Every message still waiting, once each and in the order sent; nothing waits afterwards.
    std::vector<MessageRecord> TakeAll();

    // The event telling the user interface that the message arrived (201) or not (202, with the
    // service's reason word, possibly empty).
    static MessageRecord Delivered(const MessageRecord& sent);
    static MessageRecord NotDelivered(const MessageRecord& sent, StrView8 reason);
    // Why a report (201, 202, 242) says the message did not arrive, as it is kept with the
    // message: the service's reason word, "unconfirmed" for a stream that ended unconfirmed;
    // empty for a delivery.
    static StrView8 FailureReasonOf(const MessageRecord& report);

  private:
    struct Entry {
        std::string wire_id;
        uint32_t local_id = 0;
        ContactRecord contact;
    };
    std::deque<Entry> entries_;
};

}  // namespace quillo
