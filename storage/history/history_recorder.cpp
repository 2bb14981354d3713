#include "storage/history/history_recorder.h"

#include <utility>

#include "storage/history/history_time.h"

namespace quillo::history {

HistoryEntry HistoryRecorder::EntryFor(const MessageRecord& message, StrView8 own_account,
                                       Direction direction) const {
    HistoryEntry entry;
    entry.service = message.protocol;
    entry.account = own_account.ToStd();
    entry.contact = message.contact.id.ToStd();
    entry.direction = direction;
    entry.text = message.text.ToStd();
    const int64_t now = EpochMsFromLocal(clock_.Now());
    const int64_t stamped = EpochMsFromLocal(message.time);
    entry.sent_ms = stamped != 0 ? stamped : now;
    if (direction == Direction::kIn) entry.received_ms = now;
    return entry;
}

void HistoryRecorder::Incoming(const MessageRecord& message, StrView8 own_account) {
    if (!keeping_ || message.text.IsEmpty()) return;
    writer_.Add(EntryFor(message, own_account, Direction::kIn));
}

void HistoryRecorder::Outgoing(const MessageRecord& message, StrView8 own_account,
                               bool handed_over) {
    if (!keeping_) return;
    HistoryEntry entry = EntryFor(message, own_account, Direction::kOut);
    entry.state = handed_over ? DeliveryState::kSent : DeliveryState::kFailed;
    writer_.Add(std::move(entry));
}

}  // namespace quillo::history
