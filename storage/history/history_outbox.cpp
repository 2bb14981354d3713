#include "storage/history/history_outbox.h"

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
        out.push_back(std::move(queued));
    }
    return out;
}

bool HistoryOutbox::MarkSent(int64_t id) { return db_.SetState(id, DeliveryState::kSent); }

void HistoryOutbox::MarkFailed(int64_t id) { db_.SetState(id, DeliveryState::kFailed); }

std::vector<HistoryEntry> HistoryOutbox::List(int32_t service) {
    return db_.Queued(service, std::string(), static_cast<int32_t>(kCapacityPerAccount) * 6);
}

bool HistoryOutbox::Cancel(int64_t id) { return db_.IsOpen() && db_.DeleteQueued(id); }

bool HistoryOutbox::Requeue(int64_t id) { return db_.IsOpen() && db_.RequeueFailed(id, Now()); }

}  // namespace quillo::history
