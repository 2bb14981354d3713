// The history database's tables, kept in step with the program by numbered migrations: the
// file's user_version says which have run, and opening runs the missing ones in order, each in
// its own transaction.
#pragma once

#include "storage/history/sqlite_db.h"

namespace quillo::history {

// The version this program writes.
int SchemaVersion();

// Brings the database to SchemaVersion(). False when a step fails (nothing of that step stays)
// or the file is of a newer version than this program knows.
bool MigrateSchema(SqliteDb& db);

// Empties the messages and the text index in one transaction.
bool DeleteAllMessages(SqliteDb& db);

}  // namespace quillo::history
