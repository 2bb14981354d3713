/*
 * Wraps the SQLite C API so that destructors release the handles and SQLite errors come back as
 * return values. A connection hands out statements, which are bound, stepped and read row by row;
 * a failed bind or step is remembered in the statement, so a chain of binds needs one check at the
 * end. The transaction guard borrows the connection and must not outlive it.
 */
#include "storage/history/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace quillo::history {

SqliteDb::~SqliteDb() { Close(); }

SqliteDb::SqliteDb(SqliteDb&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }

SqliteDb& SqliteDb::operator=(SqliteDb&& other) noexcept {
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

bool SqliteDb::Open(const std::string& path, bool create) {
    Close();
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    // SQLite usually hands back a connection even when opening fails, so the failure path has to
    // close it too; db_ is then null again.
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        Close();
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another connection (the writer thread, or a second program) may hold the write lock for
    // the length of one batch.
    sqlite3_busy_timeout(db_, 5000);
    return true;
}

// With sqlite3_close_v2 the connection lingers until its last statement is finalized, where
// sqlite3_close would refuse with SQLITE_BUSY.
void SqliteDb::Close() {
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SqliteDb::Exec(const char* sql) {
    return db_ != nullptr && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// An error yields an invalid Statement, on which Bind and Step just fail, so a caller may check
// the outcome of the run alone.
Statement SqliteDb::Prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    if (db_ == nullptr || sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt,
                                             nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return Statement();
    }
    return Statement(stmt);
}

int64_t SqliteDb::LastInsertId() const {
    return db_ != nullptr ? sqlite3_last_insert_rowid(db_) : 0;
}

int SqliteDb::Changes() const { return db_ != nullptr ? sqlite3_changes(db_) : 0; }

std::string SqliteDb::ErrorText() const {
    return db_ != nullptr ? std::string(sqlite3_errmsg(db_)) : std::string("not open");
}

std::string SqliteDb::IntegrityCheck() {
    Statement check = Prepare("PRAGMA integrity_check");
    if (!check.IsValid()) return ErrorText();
    if (!check.Step()) return check.Failed() ? ErrorText() : std::string("no answer");
    return check.Text(0);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        failed_ = other.failed_;
    }
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (stmt_ == nullptr || sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    // An empty view may carry a null pointer, which SQLite would store as NULL.
    const char* bytes = text.data() != nullptr ? text.data() : "";
    if (stmt_ == nullptr || sqlite3_bind_text64(stmt_, index, bytes, text.size(), SQLITE_TRANSIENT,
                                                SQLITE_UTF8) != SQLITE_OK)
        failed_ = true;
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (stmt_ == nullptr || sqlite3_bind_null(stmt_, index) != SQLITE_OK) failed_ = true;
    return *this;
}

bool Statement::Step() {
    // A failed bind keeps the statement from running; SQLite would otherwise take NULL for the
    // parameter that was not bound.
    if (stmt_ == nullptr || failed_) {
        failed_ = true;
        return false;
    }
    const int result = sqlite3_step(stmt_);
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) failed_ = true;
    return false;
}

bool Statement::Run() {
    while (Step()) {
    }
    return !failed_;
}

// sqlite3_reset keeps the bindings, so they are cleared separately: a parameter not bound again is
// NULL, not the last round's value.
void Statement::Reset() {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    failed_ = false;
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const {
    // The order counts: sqlite3_column_text may convert the value to UTF-8, and
    // sqlite3_column_bytes then gives the size of the converted text.
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    if (text == nullptr || size <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

// IMMEDIATE takes the write lock at once, so the wait for another writer (up to the 5000 ms busy
// timeout) falls here and not on a later write.
Transaction::Transaction(SqliteDb& db) : db_(db) { began_ = db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (began_ && !done_) db_.Exec("ROLLBACK");
}

bool Transaction::Commit() {
    if (!began_ || done_) return false;
    // A failed COMMIT leaves done_ false, so the destructor still rolls back.
    done_ = db_.Exec("COMMIT");
    return done_;
}

}  // namespace quillo::history
