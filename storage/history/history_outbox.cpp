#include "storage/history/history_outbox.h"

#include <charconv>
#include <chrono>
#include <utility>

#include "storage/history/history_recorder.h"

namespace quillo::history {
namespace {

constexpr int64_t kMsPerDay = 24LL * 60 * 60 * 1000;

int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

HistoryOutbox::HistoryOutbox(std::function<int64_t()> now_ms) : now_ms_(std::move(now_ms)) {
    SetMaxAgeDays(kDefaultMaxAgeDays);
    run_prefix_ = "out-" + std::to_string(Now()) + "-";
}

std::string HistoryOutbox::ReceiptIdOf(uint32_t local_id) const {
    return run_prefix_ + std::to_string(local_id);
}

uint32_t HistoryOutbox::LocalIdOf(const std::string& receipt_id) const {
    if (!receipt_id.starts_with(run_prefix_)) return 0;
    const char* first = receipt_id.data() + run_prefix_.size();
    const char* last = receipt_id.data() + receipt_id.size();
    uint32_t local_id = 0;
    const auto [end, error] = std::from_chars(first, last, local_id);
    return error == std::errc() && end == last ? local_id : 0;
}

void HistoryOutbox::SetMaxAgeDays(int32_t days) {
    max_age_ms_ = static_cast<int64_t>(days > 0 ? days : kDefaultMaxAgeDays) * kMsPerDay;
}

int64_t HistoryOutbox::Now() const { return now_ms_ ? now_ms_() : SystemNowMs(); }

bool HistoryOutbox::Open(const std::string& path) {
    return db_.Open(path) && db_.SyncEveryCommit();
}

bool HistoryOutbox::Queue(const MessageRecord& message, StrView8 own_account) {
    if (!db_.IsOpen()) return false;
    const std::string account = own_account.ToStd();
    if (db_.QueuedCount(message.protocol, account) >= kCapacityPerAccount) return false;
    std::vector<HistoryEntry> one{
        HistoryRecorder::EntryFor(message, own_account, Direction::kOut, Now())};
    one.front().state = DeliveryState::kQueued;
    if (message.local_id != 0) one.front().receipt_id = ReceiptIdOf(message.local_id);
    if (!db_.Append(one)) return false;
    last_queued_id_ = one.front().id;
    return true;
}

std::vector<QueuedMessage> HistoryOutbox::Waiting(int32_t service, StrView8 own_account) {
    std::vector<QueuedMessage> out;
    if (own_account.IsEmpty()) return out;  // an empty login would match every account
    const int64_t oldest_ms = Now() - max_age_ms_;
    for (const HistoryEntry& entry :
         db_.Queued(service, own_account.ToStd(), static_cast<int32_t>(kCapacityPerAccount))) {
        ContactRecord contact(entry.service);
        contact.id = StrView8(entry.contact);
        QueuedMessage queued{entry.id, MessageRecord(contact), entry.sent_ms < oldest_ms};
        if (!queued.message.SetText(entry.text)) continue;
        queued.message.local_id = LocalIdOf(entry.receipt_id);
        out.push_back(std::move(queued));
    }
    return out;
}

bool HistoryOutbox::MarkSent(int64_t id, uint32_t local_id) {
    return db_.SetSent(id, ReceiptIdOf(local_id));
}

void HistoryOutbox::MarkFailed(int64_t id) { db_.SetState(id, DeliveryState::kFailed); }

bool HistoryOutbox::MarkQueued(int64_t id) { return db_.SetState(id, DeliveryState::kQueued); }

bool HistoryOutbox::Reported(int32_t service, uint32_t local_id, bool delivered, StrView8 reason) {
    if (local_id == 0) return false;
    return db_.SetStateByReceipt(service, ReceiptIdOf(local_id),
                                 delivered ? DeliveryState::kDelivered : DeliveryState::kFailed,
                                 delivered ? std::string_view() : reason.Sv());
}

std::vector<HistoryEntry> HistoryOutbox::List(int32_t service) {
    return db_.Queued(service, std::string(), static_cast<int32_t>(kCapacityPerAccount) * 6);
}

bool HistoryOutbox::Cancel(int64_t id) { return db_.IsOpen() && db_.DeleteQueued(id); }

bool HistoryOutbox::Requeue(int64_t id) { return db_.IsOpen() && db_.RequeueFailed(id, Now()); }

}  // namespace quillo::history
