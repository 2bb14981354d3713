// Writes messages to the history file on a thread of its own, so that keeping them never slows
// the chat: Add only queues. The thread writes a batch in one transaction when the oldest queued
// message has waited batch_ms or batch_size messages are waiting, whichever comes first; so a
// crash loses at most the batch not yet committed, and the file itself stays sound.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "storage/history/history_database.h"
#include "storage/history/history_entry.h"

namespace quillo::history {

struct WriterPacing {
    int64_t batch_ms = 100;
    size_t batch_size = 500;
};

class HistoryWriter {
  public:
    // Called on the writer thread after each batch with the number of entries written so far.
    using CommitObserver = std::function<void(int64_t written)>;

    explicit HistoryWriter(WriterPacing pacing = {}, CommitObserver on_commit = {});
    // Writes what is queued, then ends the thread.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Opens the file (see HistoryDatabase::Open) and starts the thread; false when it cannot.
    bool Start(const std::string& path);
    bool Running() const;

    // Any thread; returns at once. Ignored when the writer is not running.
    void Add(HistoryEntry entry);
    // The same for a state change; it is made after every entry added before it.
    void ChangeState(StateChange change);
    // Returns once everything added before the call is written (or given up on a write error).
    void Flush();
    void Stop();

    // Entries that a failed transaction could not write.
    int64_t Lost() const;

  private:
    void Run();

    WriterPacing pacing_;
    CommitObserver on_commit_;
    HistoryDatabase db_;
    std::thread thread_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // to the writer: work, a flush or the stop
    std::condition_variable progress_;  // from the writer: a batch is done
    std::deque<HistoryEntry> queue_;
    std::vector<StateChange> changes_;
    std::chrono::steady_clock::time_point first_queued_;
    // Entries and state changes handed over, and those done (written or given up).
    int64_t added_ = 0;
    int64_t done_ = 0;
    int64_t written_ = 0;  // entries
    int64_t lost_ = 0;     // entries
    int64_t flush_until_ = 0;
    bool stopping_ = false;
    bool running_ = false;
};

}  // namespace quillo::history
