#include "storage/history/history_recorder.h"

#include <chrono>
#include <utility>

#include "core/conversation/awaiting_receipts.h"
#include "core/session/event_codes.h"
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

// The state stays kNone here; callers set it for outgoing messages.
HistoryEntry HistoryRecorder::EntryFor(const MessageRecord& message, StrView8 own_account,
                                       Direction direction, int64_t now_ms) {
    HistoryEntry entry;
    entry.service = message.protocol;
    entry.account = own_account.ToStd();
    entry.contact = message.contact.id.ToStd();
    entry.direction = direction;
    entry.text = message.text.ToStd();
    const int64_t stamped = EpochMsFromLocal(message.time);
    // EpochMsFromLocal gives 0 for an unset or unconvertible time, and the current time then
    // stands in.
    entry.sent_ms = stamped != 0 ? stamped : now_ms;
    if (direction == Direction::kIn) entry.received_ms = now_ms;
    return entry;
}

void HistoryRecorder::Incoming(const MessageRecord& message, StrView8 own_account) {
    if (!keeping_ || message.text.IsEmpty()) return;
    writer_.Add(EntryFor(message, own_account, Direction::kIn, NowMs()));
}

void HistoryRecorder::SentElsewhere(const MessageRecord& message, StrView8 own_account) {
    if (!keeping_ || message.text.IsEmpty()) return;
    HistoryEntry entry = EntryFor(message, own_account, Direction::kOut, NowMs());
    // Its device sent it; this one has no receipt to wait for.
    entry.state = DeliveryState::kSent;
    writer_.Add(std::move(entry));
}

HistoryRecorder::HistoryRecorder(HistoryWriter& writer) : writer_(writer), run_id_(NowMs()) {}

void HistoryRecorder::Outgoing(const MessageRecord& message, StrView8 own_account, Fate fate) {
    if (!keeping_) return;
    HistoryEntry entry = EntryFor(message, own_account, Direction::kOut, NowMs());
    // A receipt names the message by its number, which is unique within this run.
    if (message.local_id != 0) entry.receipt_id = ReceiptIdOf(message.local_id);
    switch (fate) {
        case Fate::kSent:
            entry.state = DeliveryState::kSent;
            break;
        case Fate::kFailed:
            entry.state = DeliveryState::kFailed;
            break;
        case Fate::kQueued:
            entry.state = DeliveryState::kQueued;
            if (entry.receipt_id.empty())
                entry.receipt_id =
                    "wait-" + std::to_string(run_id_) + "-" + std::to_string(next_waiting_++);
            waiting_.push_back({entry.service, entry.contact, entry.text, entry.receipt_id});
            break;
    }
    writer_.Add(std::move(entry));
}

std::string HistoryRecorder::ReceiptIdOf(uint32_t local_id) const {
    return "msg-" + std::to_string(run_id_) + "-" + std::to_string(local_id);
}

void HistoryRecorder::DeliveryReported(const MessageRecord& report) {
    if (!keeping_ || report.local_id == 0) return;
    writer_.ChangeState({report.protocol, ReceiptIdOf(report.local_id),
                         report.code == ImEvent::MessageDelivered ? DeliveryState::kDelivered
                                                                  : DeliveryState::kFailed,
                         AwaitingReceipts::FailureReasonOf(report).ToStd()});
}

void HistoryRecorder::WaitingSent(int32_t service) {
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (it->service != service) {
            ++it;
            continue;
        }
        writer_.ChangeState({service, it->receipt_id, DeliveryState::kSent, {}});
        it = waiting_.erase(it);
    }
}

void HistoryRecorder::WaitingFailed(const MessageRecord& message) {
    // The oldest waiting message of that contact with that text: the queue keeps their order.
    for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
        if (it->service == message.protocol && it->contact == message.contact.id.Sv() &&
            it->text == message.text.Sv()) {
            writer_.ChangeState({it->service, it->receipt_id, DeliveryState::kFailed, {}});
            waiting_.erase(it);
            return;
        }
    }
}

}  // namespace quillo::history
