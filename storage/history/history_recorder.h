// The session manager's message log that keeps every message in the history: it turns the
// records into history entries and queues them on the writer. Keeping can be switched off (the
// "keep no history" option); what is kept stays until it is cleared.
#pragma once

#include <cstdint>

#include "core/session_manager/message_log.h"
#include "storage/history/history_entry.h"
#include "storage/history/history_writer.h"

namespace quillo::history {

class HistoryRecorder final : public MessageLog {
  public:
    explicit HistoryRecorder(HistoryWriter& writer) : writer_(writer) {}

    void SetKeeping(bool keep) { keeping_ = keep; }
    bool Keeping() const { return keeping_; }

    void Incoming(const MessageRecord& message, StrView8 own_account) override;
    void Outgoing(const MessageRecord& message, StrView8 own_account, bool handed_over) override;

    // The entry a record makes; the record's time is the time sent, now_ms the time received
    // for incoming messages (and the time sent of an unstamped record).
    static HistoryEntry EntryFor(const MessageRecord& message, StrView8 own_account,
                                 Direction direction, int64_t now_ms);

  private:
    HistoryWriter& writer_;
    bool keeping_ = true;
};

}  // namespace quillo::history
