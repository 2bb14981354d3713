#include "core/conversation/awaiting_receipts.h"

#include <algorithm>

#include "core/session/event_codes.h"

namespace quillo {

void AwaitingReceipts::Add(StrView8 wire_id, const MessageRecord& message) {
    // Zero and empty mean there is nothing to match by, so no entry is made.
    if (wire_id.IsEmpty() || message.local_id == 0) return;
    // The front is the oldest entry; dropping it first keeps the size at 256 or below.
    if (entries_.size() >= kLimit) entries_.pop_front();
    entries_.push_back(Entry{std::string(wire_id.Sv()), message.local_id, message.contact});
}

std::optional<MessageRecord> AwaitingReceipts::Take(StrView8 wire_id) {
    const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.wire_id == wire_id.Sv();
    });
    if (found == entries_.end()) return std::nullopt;
    // Copied before the erase, which invalidates found.
    MessageRecord sent(found->contact);
    sent.local_id = found->local_id;
    entries_.erase(found);
    return sent;
}

bool AwaitingReceipts::Holds(uint32_t local_id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& entry) { return entry.local_id == local_id; });
}

void AwaitingReceipts::Drop(uint32_t local_id) {
    std::erase_if(entries_, [&](const Entry& entry) { return entry.local_id == local_id; });
}

std::vector<MessageRecord> AwaitingReceipts::TakeAll() {
    std::vector<MessageRecord> waiting;
    for (const Entry& entry : entries_) {
        const bool seen = std::any_of(waiting.begin(), waiting.end(), [&](const MessageRecord& m) {
            return m.local_id == entry.local_id;
        });
        if (seen) continue;
        MessageRecord sent(entry.contact);
        sent.local_id = entry.local_id;
        waiting.push_back(sent);
    }
    entries_.clear();
    return waiting;
}

MessageRecord AwaitingReceipts::Delivered(const MessageRecord& sent) {
    MessageRecord report(sent.contact);
    report.local_id = sent.local_id;
    report.code = ImEvent::MessageDelivered;
    return report;
}

MessageRecord AwaitingReceipts::NotDelivered(const MessageRecord& sent, StrView8 reason) {
    MessageRecord report(sent.contact);
    report.local_id = sent.local_id;
    report.code = ImEvent::MessageNotDelivered;
    report.SetText(reason);
    return report;
}

StrView8 AwaitingReceipts::FailureReasonOf(const MessageRecord& report) {
    if (report.code == ImEvent::MessageDelivered) return {};
    if (report.code == ImEvent::MessageUnconfirmed) return kUnconfirmedReason;
    return report.text;
}

}  // namespace quillo
