#include "storage/history/history_writer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillo::history {

HistoryWriter::HistoryWriter(WriterPacing pacing, CommitObserver on_commit)
    : pacing_(pacing), on_commit_(std::move(on_commit)) {
    pacing_.batch_size = std::max<size_t>(pacing_.batch_size, 1);
}

HistoryWriter::~HistoryWriter() { Stop(); }

bool HistoryWriter::Start(const std::string& path) {
    if (thread_.joinable() || !db_.Open(path)) return false;
    {
        std::lock_guard lock(mutex_);
        stopping_ = false;
        running_ = true;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
}

void HistoryWriter::Add(HistoryEntry entry) {
    {
        std::lock_guard lock(mutex_);
        if (!running_ || stopping_) return;
        if (queue_.empty() && changes_.empty()) first_queued_ = std::chrono::steady_clock::now();
        queue_.push_back(std::move(entry));
        ++added_;
        // The writer only needs waking for the first of a batch and for a full one.
        if (queue_.size() != 1 && queue_.size() != pacing_.batch_size) return;
    }
    wake_.notify_one();
}

void HistoryWriter::ChangeState(StateChange change) {
    {
        std::lock_guard lock(mutex_);
        if (!running_ || stopping_) return;
        if (queue_.empty() && changes_.empty()) first_queued_ = std::chrono::steady_clock::now();
        changes_.push_back(std::move(change));
        ++added_;
    }
    wake_.notify_one();
}

void HistoryWriter::Flush() {
    std::unique_lock lock(mutex_);
    if (!running_) return;
    const int64_t target = added_;
    flush_until_ = std::max(flush_until_, target);
    wake_.notify_one();
    progress_.wait(lock, [&] { return done_ >= target || !running_; });
}

void HistoryWriter::Stop() {
    if (!thread_.joinable()) return;  // Start and Stop belong to the owner's thread
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

bool HistoryWriter::Running() const {
    std::lock_guard lock(mutex_);
    return running_;
}

int64_t HistoryWriter::Lost() const {
    std::lock_guard lock(mutex_);
    return lost_;
}

void HistoryWriter::Run() {
    std::deque<HistoryEntry> taken;
    std::vector<StateChange> changes;
    std::vector<HistoryEntry> batch;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty() || !changes_.empty(); });
        if (queue_.empty() && changes_.empty()) break;  // stopping with nothing left
        // Wait for the batch to fill or its time to run out, unless someone waits for it.
        const auto due = first_queued_ + std::chrono::milliseconds(pacing_.batch_ms);
        wake_.wait_until(lock, due, [&] {
            return stopping_ || queue_.size() >= pacing_.batch_size || flush_until_ > done_;
        });
        // Everything queued leaves in one swap, so that Add never waits for the copying; it is
        // written in transactions of at most batch_size.
        taken.swap(queue_);
        changes.swap(changes_);
        lock.unlock();
        while (!taken.empty()) {
            const size_t take = std::min(taken.size(), pacing_.batch_size);
            const auto end = taken.begin() + static_cast<ptrdiff_t>(take);
            batch.assign(std::make_move_iterator(taken.begin()), std::make_move_iterator(end));
            taken.erase(taken.begin(), end);
            const bool written = db_.Append(batch);
            batch.clear();
            int64_t written_total = 0;
            {
                std::lock_guard progress_lock(mutex_);
                if (written)
                    written_ += static_cast<int64_t>(take);
                else
                    lost_ += static_cast<int64_t>(take);
                written_total = written_;
            }
            // The observer hears of a batch before a Flush waiting for it returns.
            if (written && on_commit_) on_commit_(written_total);
            {
                std::lock_guard progress_lock(mutex_);
                done_ += static_cast<int64_t>(take);
            }
            progress_.notify_all();
        }
        if (!changes.empty()) {
            db_.ApplyStates(changes);
            {
                std::lock_guard progress_lock(mutex_);
                done_ += static_cast<int64_t>(changes.size());
            }
            changes.clear();
            progress_.notify_all();
        }
        lock.lock();
    }
    running_ = false;
    lock.unlock();
    progress_.notify_all();
}

}  // namespace quillo::history
