// One kept message as the history database holds it.
#pragma once

#include <cstdint>
#include <string>

namespace quillo::history {

// Stored as these numbers; never renumber.
enum class Direction : int32_t { kIn = 0, kOut = 1, kNotice = 2 };

// For outgoing messages. Incoming messages and notices carry kNone. Numbers above kFailed are
// room for later states that a receipt can set (delivered, read).
enum class DeliveryState : int32_t {
    kNone = 0,
    kQueued = 1,
    kSent = 2,
    kFailed = 3,
    kDelivered = 4
};

struct HistoryEntry {
    int64_t id = 0;  // assigned by the database; 0 before it is written
    int32_t service = 0;
    std::string account;  // own login on that service
    std::string contact;  // the other side's id
    Direction direction = Direction::kIn;
    int64_t sent_ms = 0;      // milliseconds since 1970 (UTC)
    int64_t received_ms = 0;  // 0 when not known (outgoing messages)
    std::string text;         // plain UTF-8, as received or typed
    DeliveryState state = DeliveryState::kNone;
    std::string receipt_id;  // the service's id for delivery receipts; empty when none
    std::string reason;      // why a failed outgoing message failed, as the service said it

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// A later state of an outgoing message, found by its receipt id.
struct StateChange {
    int32_t service = 0;
    std::string receipt_id;
    DeliveryState state = DeliveryState::kSent;
    std::string reason;  // for a failed one, the service's word; empty when none
};

// Which conversation: a contact of a service, seen from one own account or from any (empty).
struct ConversationKey {
    int32_t service = 0;
    std::string contact;
    std::string account;
};

}  // namespace quillo::history
