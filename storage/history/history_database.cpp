/*
 * Turns calls on the history into SQL on the messages table and its text index, and rows back into
 * entries. Open has to succeed first, since it migrates the tables and prepares the insert
 * statement that Append reuses; the other statements are prepared per call. Full rows pass through
 * EntryOf, which reads columns by position. The id orders conversations, pages and the queue
 * alike, so "older" means a smaller id here, whatever sent_ms says. Changes to a queued or failed
 * entry name the expected state in their WHERE clause and learn from the change count whether it
 * still held.
 */
#include "storage/history/history_database.h"

#include <algorithm>

#include "platform/files.h"
#include "storage/history/history_schema.h"
#include "storage/history/search_query.h"

namespace quillo::history {
namespace {

// The order is a contract with EntryOf, which reads columns 0 to 10 by number. Search spells out
// the same list with a table prefix and adds its marked copy as column 11, so a new column has to
// be added in all three places.
constexpr char kColumns[] =
    "id, service, account, contact, direction, sent_ms, received_ms, text, state, receipt_id, "
    "reason";

// The marks that the search's highlight put around matched words; the text itself is read from
// the table, so a text that holds these bytes is still shown exactly.
constexpr char kMarkOpen = '\x01';
// Search's SQL writes these two bytes as char(1) and char(2). If the two places differed, MarksOf
// would give up at the first mark it met.
constexpr char kMarkClose = '\x02';

HistoryEntry EntryOf(const Statement& row) {
    HistoryEntry entry;
    entry.id = row.Int(0);
    entry.service = static_cast<int32_t>(row.Int(1));
    entry.account = row.Text(2);
    entry.contact = row.Text(3);
    entry.direction = static_cast<Direction>(row.Int(4));
    entry.sent_ms = row.Int(5);
    // NULL in the three optional columns becomes 0 or an empty string, the reverse of what Append
    // stores.
    entry.received_ms = row.IsNull(6) ? 0 : row.Int(6);
    entry.text = row.Text(7);
    entry.state = static_cast<DeliveryState>(row.Int(8));
    entry.receipt_id = row.IsNull(9) ? std::string() : row.Text(9);
    entry.reason = row.IsNull(10) ? std::string() : row.Text(10);
    return entry;
}

// The ranges of text that the marked copy encloses in marks. Walks both side by side: a byte of
// the marked copy that is not the text's next byte is a mark.
std::vector<std::pair<size_t, size_t>> MarksOf(const std::string& text, const std::string& marked) {
    std::vector<std::pair<size_t, size_t>> marks;
    size_t at = 0;
    size_t open = 0;
    for (char c : marked) {
        // The text is compared first, so a mark byte that belongs to the message is consumed as
        // text. For the text "a cat" and a marked copy with marks around "cat", the opening mark
        // is met at 2 and the closing one at 5, giving the range [2, 5); offsets count bytes of
        // the text, never the marks.
        if (at < text.size() && text[at] == c) {
            ++at;
        } else if (c == kMarkOpen) {
            open = at;
        } else if (c == kMarkClose) {
            if (at > open) marks.emplace_back(open, at);
        } else {
            return marks;  // not the text it should be: no more marks
        }
    }
    return marks;
}

}  // namespace

bool HistoryDatabase::Open(const std::string& path) {
    // The file gets its private mode before SQLite opens it and writes anything into it.
    if (!platform::MakePrivateFile(path) || !db_.Open(path, false)) return false;
    // A crash of the program loses no committed batch in write-ahead mode even with NORMAL
    // synchronisation; only a power loss may take the last ones.
    if (!db_.Exec("PRAGMA journal_mode=WAL") || !db_.Exec("PRAGMA synchronous=NORMAL") ||
        !db_.Exec("PRAGMA foreign_keys=ON") || !MigrateSchema(db_)) {
        db_.Close();
        return false;
    }
    // Prepared only after the migration, because SQLite compiles a statement against tables that
    // already exist. If it cannot be prepared the connection is closed again, so IsOpen also means
    // that Append has its statement.
    insert_ = db_.Prepare(
        "INSERT INTO messages(service, account, contact, direction, sent_ms, received_ms, text, "
        "state, receipt_id, reason) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    if (!insert_.IsValid()) db_.Close();
    return db_.IsOpen();
}

bool HistoryDatabase::Append(std::vector<HistoryEntry>& entries) {
    if (!db_.IsOpen()) return false;
    Transaction batch(db_);
    if (!batch.Began()) return false;
    for (HistoryEntry& entry : entries) {
        // One statement serves the whole batch, and SQLite accepts new values only after a
        // statement that has run is reset.
        insert_.Reset();
        insert_.Bind(1, entry.service)
            .Bind(2, entry.account)
            .Bind(3, entry.contact)
            .Bind(4, static_cast<int64_t>(entry.direction))
            .Bind(5, entry.sent_ms)
            .Bind(7, entry.text)
            .Bind(8, static_cast<int64_t>(entry.state));
        // The optional columns are bound in both cases, so an entry never depends on what the
        // previous one left bound in the shared statement.
        if (entry.received_ms != 0)
            insert_.Bind(6, entry.received_ms);
        else
            insert_.BindNull(6);
        if (!entry.receipt_id.empty())
            insert_.Bind(9, entry.receipt_id);
        else
            insert_.BindNull(9);
        if (!entry.reason.empty())
            insert_.Bind(10, entry.reason);
        else
            insert_.BindNull(10);
        if (!insert_.Run()) {
            insert_.Reset();
            return false;
        }
        // Has to be read before the next insert on this connection replaces it.
        entry.id = db_.LastInsertId();
    }
    insert_.Reset();
    if (batch.Commit()) return true;
    // The rows these ids named were not kept, so the entries go back to 0, the mark of an
    // unwritten entry.
    for (HistoryEntry& entry : entries) entry.id = 0;
    return false;
}

std::vector<HistoryEntry> HistoryDatabase::ReadEntries(Statement& query) {
    std::vector<HistoryEntry> entries;
    while (query.Step()) entries.push_back(EntryOf(query));
    return entries;
}

// Takes the newest rows by walking ids downwards, then reverses them for display: with ids 1 to 5,
// limit 2 and before_id 4, the query yields 3, 2 and the caller gets 2, 3. An empty account
// matches all accounts. The limit is raised to at least 0 because SQLite reads a negative LIMIT as
// no limit.
std::vector<HistoryEntry> HistoryDatabase::Latest(const ConversationKey& key, int32_t limit,
                                                  int64_t before_id) {
    Statement query = db_.Prepare(std::string("SELECT ") + kColumns +
                                  " FROM messages WHERE service = ?1 AND contact = ?2 AND "
                                  "(?3 = '' OR account = ?3) AND (?4 = 0 OR id < ?4) "
                                  "ORDER BY id DESC LIMIT ?5");
    query.Bind(1, key.service)
        .Bind(2, key.contact)
        .Bind(3, key.account)
        .Bind(4, before_id)
        .Bind(5, std::max<int32_t>(limit, 0));
    std::vector<HistoryEntry> entries = ReadEntries(query);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

std::vector<HistoryEntry> HistoryDatabase::Around(int64_t id, int32_t before, int32_t after) {
    Statement find =
        db_.Prepare(std::string("SELECT ") + kColumns + " FROM messages WHERE id = ?1");
    find.Bind(1, id);
    if (!find.Step()) return {};
    const HistoryEntry found = EntryOf(find);
    // The key's contact comes before its account, the other way round from HistoryEntry; both are
    // strings, so a swap would still compile.
    const ConversationKey key{found.service, found.contact, found.account};
    // Latest excludes the id itself, so the found entry is appended once, between the older and
    // the newer ones.
    std::vector<HistoryEntry> entries = Latest(key, before, id);
    entries.push_back(found);
    Statement newer = db_.Prepare(std::string("SELECT ") + kColumns +
                                  " FROM messages WHERE service = ?1 AND contact = ?2 AND "
                                  "account = ?3 AND id > ?4 ORDER BY id LIMIT ?5");
    newer.Bind(1, key.service)
        .Bind(2, key.contact)
        .Bind(3, key.account)
        .Bind(4, id)
        .Bind(5, std::max<int32_t>(after, 0));
    for (HistoryEntry& entry : ReadEntries(newer)) entries.push_back(std::move(entry));
    return entries;
}

std::vector<SearchHit> HistoryDatabase::Search(const SearchFilter& filter) {
    // Text that yields no query gives no hits, not every message. In the filters 0 or an empty
    // contact switches a condition off, and to_ms is exclusive, so adjoining time ranges share no
    // message. For the next page, pass the id of the last hit as before_id.
    const std::string match = FullTextQueryFor(filter.text);
    if (match.empty() || !db_.IsOpen()) return {};
    // The text index leads: its rowid order walks from the newest match, and the limit stops it.
    Statement query = db_.Prepare(
        "SELECT m.id, m.service, m.account, m.contact, m.direction, m.sent_ms, m.received_ms, "
        "m.text, m.state, m.receipt_id, m.reason, highlight(messages_text, 0, char(1), char(2)) "
        "FROM messages_text JOIN messages AS m ON m.id = messages_text.rowid "
        "WHERE messages_text MATCH ?1 AND (?2 = 0 OR messages_text.rowid < ?2) "
        "AND (?3 = 0 OR m.service = ?3) AND (?4 = '' OR m.contact = ?4) "
        "AND (?5 = 0 OR m.sent_ms >= ?5) AND (?6 = 0 OR m.sent_ms < ?6) "
        "ORDER BY messages_text.rowid DESC LIMIT ?7");
    query.Bind(1, match)
        .Bind(2, filter.before_id)
        .Bind(3, filter.service)
        .Bind(4, filter.contact)
        .Bind(5, filter.from_ms)
        .Bind(6, filter.to_ms)
        .Bind(7, std::max<int32_t>(filter.limit, 0));
    std::vector<SearchHit> hits;
    while (query.Step()) {
        SearchHit hit{EntryOf(query), {}};
        hit.marks = MarksOf(hit.entry.text, query.Text(11));
        hits.push_back(std::move(hit));
    }
    return hits;
}

// A visitor that stops early still gets true; false is kept for a read that broke off, which looks
// like the last row until Failed is asked. Without a key, the accounts of one contact are
// interleaved by id.
bool HistoryDatabase::ForEach(const ConversationKey* key,
                              const std::function<bool(const HistoryEntry&)>& visit) {
    Statement query = key != nullptr
                          ? db_.Prepare(std::string("SELECT ") + kColumns +
                                        " FROM messages WHERE service = ?1 AND contact = ?2 AND "
                                        "(?3 = '' OR account = ?3) ORDER BY id")
                          : db_.Prepare(std::string("SELECT ") + kColumns +
                                        " FROM messages ORDER BY service, contact, id");
    if (key != nullptr) query.Bind(1, key->service).Bind(2, key->contact).Bind(3, key->account);
    while (query.Step()) {
        if (!visit(EntryOf(query))) return true;
    }
    return !query.Failed();
}

// Sets the state whatever it was before. SQLite counts a matched row as changed even if it already
// held the value, so false means a missing id or an error.
bool HistoryDatabase::SetState(int64_t id, DeliveryState state) {
    Statement update = db_.Prepare("UPDATE messages SET state = ?1 WHERE id = ?2");
    update.Bind(1, static_cast<int64_t>(state)).Bind(2, id);
    return update.Run() && db_.Changes() == 1;
}

std::vector<HistoryEntry> HistoryDatabase::Queued(int32_t service, const std::string& account,
                                                  int32_t limit) {
    if (!db_.IsOpen()) return {};
    Statement query = db_.Prepare(std::string("SELECT ") + kColumns +
                                  " FROM messages WHERE state = ?1 AND direction = 1 AND "
                                  "(?2 = 0 OR service = ?2) AND (?3 = '' OR account = ?3) "
                                  "ORDER BY id LIMIT ?4");
    query.Bind(1, static_cast<int64_t>(DeliveryState::kQueued))
        .Bind(2, service)
        .Bind(3, account)
        .Bind(4, std::max<int32_t>(limit, 0));
    return ReadEntries(query);
}

// Unlike in Queued, service 0 and an empty account are no wildcards here: they count only rows
// that hold exactly those values.
int64_t HistoryDatabase::QueuedCount(int32_t service, const std::string& account) {
    if (!db_.IsOpen()) return 0;
    Statement query = db_.Prepare(
        "SELECT count(*) FROM messages WHERE state = ?1 AND direction = 1 AND service = ?2 AND "
        "account = ?3");
    query.Bind(1, static_cast<int64_t>(DeliveryState::kQueued)).Bind(2, service).Bind(3, account);
    return query.Step() ? query.Int(0) : 0;
}

// An empty reason is stored as NULL and so clears an earlier one. Only outgoing rows are touched,
// and if several carry the receipt id all of them change.
bool HistoryDatabase::SetStateByReceipt(int32_t service, std::string_view receipt_id,
                                        DeliveryState state, std::string_view reason) {
    Statement update = db_.Prepare(
        "UPDATE messages SET state = ?1, reason = nullif(?4, '') WHERE service = ?2 AND "
        "receipt_id = ?3 AND direction = 1");
    update.Bind(1, static_cast<int64_t>(state))
        .Bind(2, service)
        .Bind(3, receipt_id)
        .Bind(4, reason);
    return update.Run() && db_.Changes() > 0;
}

// The check for the queued state and the change are one statement, so a second call for the same
// entry matches no row and returns false.
bool HistoryDatabase::SetSent(int64_t id, std::string_view receipt_id) {
    Statement update =
        db_.Prepare("UPDATE messages SET state = ?1, receipt_id = ?2 WHERE id = ?3 AND state = ?4");
    update.Bind(1, static_cast<int64_t>(DeliveryState::kSent))
        .Bind(2, receipt_id)
        .Bind(3, id)
        .Bind(4, static_cast<int64_t>(DeliveryState::kQueued));
    return update.Run() && db_.Changes() == 1;
}

bool HistoryDatabase::ApplyStates(const std::vector<StateChange>& changes) {
    Transaction all(db_);
    if (!all.Began()) return false;
    for (const StateChange& change : changes) {
        // The result is ignored because a receipt without a message must not hold up the rest of
        // the batch.
        SetStateByReceipt(change.service, change.receipt_id, change.state, change.reason);
    }
    return all.Commit();
}

// True also when nothing matched; an empty account clears the contact under all own accounts.
bool HistoryDatabase::Clear(const ConversationKey& key) {
    Statement erase = db_.Prepare(
        "DELETE FROM messages WHERE service = ?1 AND contact = ?2 AND (?3 = '' OR account = ?3)");
    erase.Bind(1, key.service).Bind(2, key.contact).Bind(3, key.account);
    return erase.Run();
}

bool HistoryDatabase::ClearAll() { return DeleteAllMessages(db_); }

// -1 tells a failed read from an empty history.
int64_t HistoryDatabase::Count() {
    Statement query = db_.Prepare("SELECT count(*) FROM messages");
    return query.Step() ? query.Int(0) : -1;
}

// Deletes only while the entry is still queued: if SetSent on another connection came first, no
// row matches and the sent message stays.
bool HistoryDatabase::DeleteQueued(int64_t id) {
    Statement remove =
        db_.Prepare("DELETE FROM messages WHERE id = ?1 AND direction = 1 AND state = ?2");
    remove.Bind(1, id).Bind(2, static_cast<int64_t>(DeliveryState::kQueued));
    return remove.Run() && db_.Changes() == 1;
}

// The entry keeps its id, so Queued returns it at its old place, ahead of messages written later,
// although sent_ms is new. The old reason is dropped with the failed state.
bool HistoryDatabase::RequeueFailed(int64_t id, int64_t sent_ms) {
    Statement update = db_.Prepare(
        "UPDATE messages SET state = ?1, sent_ms = ?2, reason = NULL WHERE id = ?3 AND "
        "direction = 1 AND state = ?4");
    update.Bind(1, static_cast<int64_t>(DeliveryState::kQueued))
        .Bind(2, sent_ms)
        .Bind(3, id)
        .Bind(4, static_cast<int64_t>(DeliveryState::kFailed));
    return update.Run() && db_.Changes() == 1;
}

}  // namespace quillo::history
