// The outbox kept in the history file: a waiting message is an outgoing row in state queued,
// so the chat and the search show it like any other. Its own connection commits every change
// synchronously (the history's writer thread batches), which is what lets the session manager
// mark a message sent before its bytes leave.
//
// A message is kept under "out-<run>-<number>": the start of this program's run and the
// message's number, which a service's receipt names. Numbers start again with every run and the
// sessions match receipts only against what their own connection sent, so a receipt can only
// arrive, and find its row, in the run that sent the message; the run in the key keeps a later
// run's message of the same number apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/session_manager/outbox.h"
#include "storage/history/history_database.h"

namespace quillo::history {

class HistoryOutbox final : public Outbox {
  public:
    static constexpr int64_t kCapacityPerAccount = 1000;
    static constexpr int32_t kDefaultMaxAgeDays = 7;

    // now_ms gives the wall clock in milliseconds since 1970; null uses the system clock.
    explicit HistoryOutbox(std::function<int64_t()> now_ms = nullptr);

    // Messages that waited longer are marked failed rather than sent late; 0 or less: the
    // default.
    void SetMaxAgeDays(int32_t days);

    bool Open(const std::string& path);
    bool IsOpen() const { return db_.IsOpen(); }

    bool Queue(const MessageRecord& message, StrView8 own_account) override;
    std::vector<QueuedMessage> Waiting(int32_t service, StrView8 own_account) override;
    bool MarkSent(int64_t id, uint32_t local_id) override;
    void MarkFailed(int64_t id) override;
    bool MarkQueued(int64_t id) override;
    bool Reported(int32_t service, uint32_t local_id, bool delivered, StrView8 reason) override;

    // Every queued message of the service (0: of all services), oldest first, for listing.
    std::vector<HistoryEntry> List(int32_t service);

    int64_t LastQueuedId() const override { return last_queued_id_; }
    bool Cancel(int64_t id) override;
    bool Requeue(int64_t id) override;

  private:
    int64_t Now() const;
    std::string ReceiptIdOf(uint32_t local_id) const;
    // The number of a message queued in this run; 0 for one of an earlier run.
    uint32_t LocalIdOf(const std::string& receipt_id) const;

    HistoryDatabase db_;
    std::string run_prefix_;  // "out-<run>-"
    int64_t max_age_ms_ = 0;
    std::function<int64_t()> now_ms_;
    int64_t last_queued_id_ = 0;
};

}  // namespace quillo::history
