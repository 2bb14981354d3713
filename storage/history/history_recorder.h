// The session manager's message log that keeps every message in the history: it turns the
// records into history entries and queues them on the writer. Keeping can be switched off (the
// "keep no history" option); what is kept stays until it is cleared. A message that waits for
// its service's sign-on is kept as queued and becomes sent or failed when the wait ends.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "core/session_manager/message_log.h"
#include "storage/history/history_entry.h"
#include "storage/history/history_writer.h"

namespace quillo::history {

class HistoryRecorder final : public MessageLog {
  public:
    explicit HistoryRecorder(HistoryWriter& writer);

    void SetKeeping(bool keep) { keeping_ = keep; }
    bool Keeping() const { return keeping_; }

    void Incoming(const MessageRecord& message, StrView8 own_account) override;
    void Outgoing(const MessageRecord& message, StrView8 own_account, Fate fate) override;
    void WaitingSent(int32_t service) override;
    void WaitingFailed(const MessageRecord& message) override;
    void DeliveryReported(const MessageRecord& report) override;
    void SentElsewhere(const MessageRecord& message, StrView8 own_account) override;

    // The entry a record makes; the record's time is the time sent, now_ms the time received
    // for incoming messages (and the time sent of an unstamped record).
    static HistoryEntry EntryFor(const MessageRecord& message, StrView8 own_account,
                                 Direction direction, int64_t now_ms);

  private:
    // An outgoing message kept as queued; its receipt id finds it again.
    struct Waiting {
        int32_t service;
        std::string contact;
        std::string text;
        std::string receipt_id;
    };

    // The receipt id an outgoing message is kept under: this run and the message's number.
    std::string ReceiptIdOf(uint32_t local_id) const;

    HistoryWriter& writer_;
    std::deque<Waiting> waiting_;
    // Receipt ids of waiting messages: this run's start and a count, unique across runs.
    int64_t run_id_ = 0;
    int64_t next_waiting_ = 1;
    bool keeping_ = true;
};

}  // namespace quillo::history
