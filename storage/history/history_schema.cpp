#include "storage/history/history_schema.h"

#include <array>
#include <string>

namespace quillo::history {
namespace {

// Keeps the text index in step when rows go. Emptying everything drops it for the moment (see
// DeleteAllMessages); a migration that changes it must change kTextDeleteTrigger to its form.
constexpr char kTextDeleteTrigger[] = R"sql(
CREATE TRIGGER messages_text_delete AFTER DELETE ON messages BEGIN
    INSERT INTO messages_text(messages_text, rowid, text) VALUES ('delete', old.id, old.text);
END;
)sql";

// Migration n (1-based) takes a database of version n - 1 to version n: its pieces run in order.
// Append only.
struct Migration {
    const char* first;
    const char* second;
};
constexpr std::array<Migration, 2> kMigrations = {{
    // 1: the messages, one conversation index, and the full-text index over the text. The text
    // index keeps no copy of its own (content=messages); triggers keep it in step.
    {R"sql(
CREATE TABLE messages(
    id INTEGER PRIMARY KEY,
    service INTEGER NOT NULL,
    account TEXT NOT NULL,
    contact TEXT NOT NULL,
    direction INTEGER NOT NULL,
    sent_ms INTEGER NOT NULL,
    received_ms INTEGER,
    text TEXT NOT NULL,
    state INTEGER NOT NULL DEFAULT 0,
    receipt_id TEXT
);
CREATE INDEX messages_by_conversation ON messages(service, contact, id);
CREATE INDEX messages_by_receipt ON messages(service, receipt_id) WHERE receipt_id IS NOT NULL;
CREATE VIRTUAL TABLE messages_text USING fts5(
    text, content='messages', content_rowid='id',
    tokenize='unicode61 remove_diacritics 2');
CREATE TRIGGER messages_text_insert AFTER INSERT ON messages BEGIN
    INSERT INTO messages_text(rowid, text) VALUES (new.id, new.text);
END;
CREATE TRIGGER messages_text_update AFTER UPDATE OF text ON messages BEGIN
    INSERT INTO messages_text(messages_text, rowid, text) VALUES ('delete', old.id, old.text);
    INSERT INTO messages_text(rowid, text) VALUES (new.id, new.text);
END;
)sql",
     kTextDeleteTrigger},
    // 2: why an outgoing message failed, in the service's words.
    {"ALTER TABLE messages ADD COLUMN reason TEXT;", ""},
}};

int CurrentVersion(SqliteDb& db) {
    Statement query = db.Prepare("PRAGMA user_version");
    if (!query.Step()) return -1;
    return static_cast<int>(query.Int(0));
}

}  // namespace

int SchemaVersion() { return static_cast<int>(kMigrations.size()); }

bool MigrateSchema(SqliteDb& db) {
    int version = CurrentVersion(db);
    if (version < 0 || version > SchemaVersion()) return false;
    while (version < SchemaVersion()) {
        Transaction step(db);
        if (!step.Began()) return false;
        // user_version takes no bound parameter; the number is the program's own.
        const std::string set_version = "PRAGMA user_version = " + std::to_string(version + 1);
        const Migration& migration = kMigrations[static_cast<size_t>(version)];
        if (!db.Exec(migration.first) || !db.Exec(migration.second) ||
            !db.Exec(set_version.c_str()) || !step.Commit())
            return false;
        ++version;
    }
    return true;
}

bool DeleteAllMessages(SqliteDb& db) {
    // Without the trigger the rows go in one sweep; the index is emptied by its own command,
    // far quicker than a delete per row.
    Transaction all(db);
    return all.Began() && db.Exec("DROP TRIGGER messages_text_delete") &&
           db.Exec("DELETE FROM messages") &&
           db.Exec("INSERT INTO messages_text(messages_text) VALUES ('delete-all')") &&
           db.Exec(kTextDeleteTrigger) && all.Commit();
}

}  // namespace quillo::history
