// A history of 1 000 000 messages (300 contacts on three services, everyday words) for the
// benchmarks, built once per run in a temporary folder and removed at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/history/history_database.h"

namespace quillo::bench {

constexpr int64_t kMessages = 1'000'000;
constexpr int kContacts = 300;

// history_bench.cpp searches for coffee, weekend (typed as "weeke"), see, you and report, so these
// words must stay. Adding zanzibar here would make the rare word common.
const char* const kWords[] = {
    "hello", "see",    "you",     "tomorrow", "lunch", "meeting", "ok",     "thanks", "great",
    "when",  "where",  "coffee",  "later",    "call",  "me",      "please", "what",   "about",
    "the",   "report", "weekend", "café",     "time",  "going",   "home",   "now",    "yes",
    "no",    "maybe",  "good",    "morning",  "night", "train",   "late",   "sorry",  "fine"};
constexpr int kWordCount = static_cast<int>(std::size(kWords));

// A deterministic text of 3 to 14 words.
inline std::string TextFor(int64_t n) {
    // The text depends on n alone. The low bits of such a generator modulo 2^64 repeat after short
    // periods, so each draw takes the bits from 33 up. For n = 0 the shifted value is 167951807,
    // which leaves 11 modulo 12 and gives 14 words.
    uint64_t x = static_cast<uint64_t>(n) * 6364136223846793005ULL + 1442695040888963407ULL;
    const int words = 3 + static_cast<int>((x >> 33) % 12);
    std::string text;
    for (int i = 0; i < words; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        if (i > 0) text += ' ';
        text += kWords[(x >> 33) % kWordCount];
    }
    // One message in 2000 holds a rare word, as a name or a place would be.
    if (n % 2000 == 0) text += " zanzibar";
    return text;
}

// 300 is a multiple of both 3 and 2, so a contact keeps one service and one direction: contact1
// gets n = 1, 301, 601 and so on, all outgoing on service 4. BM_LastFiftyLines counts on this when
// it asks for service 3 + contact % 3.
inline history::HistoryEntry EntryFor(int64_t n) {
    history::HistoryEntry entry;
    entry.service = 3 + static_cast<int32_t>(n % 3);
    entry.account = "me";
    entry.contact = "contact" + std::to_string(n % kContacts);
    entry.direction = n % 2 == 0 ? history::Direction::kIn : history::Direction::kOut;
    entry.sent_ms = 1'600'000'000'000 + n * 30'000;
    entry.received_ms = entry.direction == history::Direction::kIn ? entry.sent_ms + 200 : 0;
    entry.state = entry.direction == history::Direction::kOut ? history::DeliveryState::kSent
                                                              : history::DeliveryState::kNone;
    entry.text = TextFor(n);
    return entry;
}

// The shared database, built at first use.
class BigHistory {
  public:
    static BigHistory& Get() {
        static BigHistory instance;
        return instance;
    }
    history::HistoryDatabase& db() { return db_; }
    const std::string& path() const { return path_; }
    double SizeMb() const {
        std::error_code ignored;
        uintmax_t bytes = std::filesystem::file_size(path_, ignored);
        const uintmax_t wal = std::filesystem::file_size(path_ + "-wal", ignored);
        // file_size gives -1 on an error, such as a write-ahead log that does not exist, and
        // adding that would wrap the sum.
        if (wal != static_cast<uintmax_t>(-1)) bytes += wal;
        return static_cast<double>(bytes) / (1024.0 * 1024.0);
    }
    ~BigHistory() {
        // The member's own destructor runs only after this body, so the open database is replaced
        // here, before its folder is deleted.
        db_ = history::HistoryDatabase();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

  private:
    BigHistory() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quillo-history-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        path_ = folder_ + "/history.sqlite";
        if (!db_.Open(path_)) return;
        std::vector<history::HistoryEntry> batch;
        for (int64_t n = 0; n < kMessages; ++n) {
            batch.push_back(EntryFor(n));
            if (batch.size() == 10'000) {
                db_.Append(batch);
                batch.clear();
            }
        }
        // Takes the remainder when kMessages is no multiple of 10 000; at 1 000 000 the loop has
        // appended 100 full batches and this one is empty.
        db_.Append(batch);
    }

    std::string folder_;
    std::string path_;
    history::HistoryDatabase db_;
};

}  // namespace quillo::bench
