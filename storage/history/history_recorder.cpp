#include "storage/history/history_recorder.h"

#include <chrono>
#include <utility>

#include "storage/history/history_time.h"

namespace quillo::history {

namespace {

// The wall clock straight away: a flood must not pay for a calendar conversion per message.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

HistoryEntry HistoryRecorder::EntryFor(const MessageRecord& message, StrView8 own_account,
                                       Direction direction, int64_t now_ms) {
    HistoryEntry entry;
    entry.service = message.protocol;
    entry.account = own_account.ToStd();
    entry.contact = message.contact.id.ToStd();
    entry.direction = direction;
    entry.text = message.text.ToStd();
    const int64_t stamped = EpochMsFromLocal(message.time);
    entry.sent_ms = stamped != 0 ? stamped : now_ms;
    if (direction == Direction::kIn) entry.received_ms = now_ms;
    return entry;
}

void HistoryRecorder::Incoming(const MessageRecord& message, StrView8 own_account) {
    if (!keeping_ || message.text.IsEmpty()) return;
    writer_.Add(EntryFor(message, own_account, Direction::kIn, NowMs()));
}

void HistoryRecorder::Outgoing(const MessageRecord& message, StrView8 own_account,
                               bool handed_over) {
    if (!keeping_) return;
    HistoryEntry entry = EntryFor(message, own_account, Direction::kOut, NowMs());
    entry.state = handed_over ? DeliveryState::kSent : DeliveryState::kFailed;
    writer_.Add(std::move(entry));
}

}  // namespace quillo::history
