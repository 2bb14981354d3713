// The history file: opening it private to the user (mode 0600, write-ahead log), appending
// messages in one transaction per batch, and the reads of the chat window, the search and the
// export. One object is one connection and belongs to one thread at a time; the writer thread
// and the user-interface thread each have their own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/history/history_entry.h"
#include "storage/history/sqlite_db.h"

namespace quillo::history {

struct SearchFilter {
    std::string text;       // as typed; see search_query.h
    int32_t service = 0;    // 0: every service
    std::string contact;    // empty: every contact
    int64_t from_ms = 0;    // sent at or after; 0: no lower bound
    int64_t to_ms = 0;      // sent before; 0: no upper bound
    int64_t before_id = 0;  // for the next page: only older hits; 0: from the newest
    int32_t limit = 50;
};

struct SearchHit {
    HistoryEntry entry;
    // Byte ranges [first, second) of entry.text that matched.
    std::vector<std::pair<size_t, size_t>> marks;
};

class HistoryDatabase {
  public:
    // Creates the file when absent (mode 0600; an existing file is narrowed to 0600), then
    // brings its tables to the current version. False when the file cannot be opened, is no
    // database or is of a newer version.
    bool Open(const std::string& path);
    bool IsOpen() const { return db_.IsOpen(); }

    // Writes all entries in one transaction and sets their ids; on false nothing was written.
    bool Append(std::vector<HistoryEntry>& entries);

    // The newest limit entries of the conversation older than before_id (0: the newest),
    // oldest first.
    std::vector<HistoryEntry> Latest(const ConversationKey& key, int32_t limit,
                                     int64_t before_id = 0);
    // The entry with that id and up to `before` older and `after` newer ones of its
    // conversation, oldest first; empty when there is no such entry.
    std::vector<HistoryEntry> Around(int64_t id, int32_t before, int32_t after);
    // Newest first.
    std::vector<SearchHit> Search(const SearchFilter& filter);

    // Every entry of the conversation, or of all conversations (key null) ordered by service,
    // contact and time; stops when visit returns false. False on a read error.
    bool ForEach(const ConversationKey* key, const std::function<bool(const HistoryEntry&)>& visit);

    bool SetState(int64_t id, DeliveryState state);
    // The queued outgoing entries of that account, oldest first, at most limit of them; service
    // 0 and an empty account match every one.
    std::vector<HistoryEntry> Queued(int32_t service, const std::string& account, int32_t limit);
    int64_t QueuedCount(int32_t service, const std::string& account);
    // Every commit of this connection reaches the disk before it returns.
    bool SyncEveryCommit() { return db_.Exec("PRAGMA synchronous=FULL"); }
    // The outgoing entry of that service carrying the receipt id; reason (empty: none) replaces
    // the entry's.
    bool SetStateByReceipt(int32_t service, std::string_view receipt_id, DeliveryState state,
                           std::string_view reason = {});
    // A queued entry becomes sent under the receipt id; false when it was not queued (it went
    // already, or is not there).
    bool SetSent(int64_t id, std::string_view receipt_id);

    // All of them in one transaction; a change whose message is not there changes nothing.
    bool ApplyStates(const std::vector<StateChange>& changes);

    bool Clear(const ConversationKey& key);
    bool ClearAll();

    int64_t Count();
    std::string IntegrityCheck() { return db_.IntegrityCheck(); }

    // The outbox's two changes by the user. A queued outgoing entry is deleted (it was never
    // sent); a failed one is queued again with sent_ms as its new time. False when the entry is
    // not in that state.
    bool DeleteQueued(int64_t id);
    bool RequeueFailed(int64_t id, int64_t sent_ms);

  private:
    std::vector<HistoryEntry> ReadEntries(Statement& query);

    SqliteDb db_;
    Statement insert_;
};

}  // namespace quillo::history
