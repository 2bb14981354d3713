// A thin owning layer over SQLite: one connection, prepared statements with bound parameters, and
// a transaction guard. Every value that comes from outside reaches SQL as a bound parameter; the
// statement texts are the program's own constants.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quillo::history {

class Statement;

class SqliteDb {
  public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(SqliteDb&& other) noexcept;
    SqliteDb& operator=(SqliteDb&& other) noexcept;
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens (creating when asked) the file. The connection takes no lock of its own: it belongs
    // to one thread at a time. A symbolic link in place of the file is refused.
    bool Open(const std::string& path, bool create);
    bool IsOpen() const { return db_ != nullptr; }
    void Close();

    // Runs fixed SQL (no parameters); false on any error.
    bool Exec(const char* sql);
    Statement Prepare(std::string_view sql);
    int64_t LastInsertId() const;
    int Changes() const;
    // The last error's text, for diagnostics.
    std::string ErrorText() const;
    // "ok" when the file passes SQLite's integrity check, otherwise the first problem.
    std::string IntegrityCheck();

    sqlite3* raw() const { return db_; }

  private:
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement();
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool IsValid() const { return stmt_ != nullptr; }

    // Parameters are numbered from 1, as in the SQL text (?1, ?2 ...).
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindNull(int index);

    // True while a row is ready; false at the end or on error (see Failed).
    bool Step();
    // Steps to the end; true when that finished without error.
    bool Run();
    bool Failed() const { return failed_; }
    // Ready for another round with new bindings.
    void Reset();

    int64_t Int(int column) const;
    bool IsNull(int column) const;
    std::string Text(int column) const;

  private:
    sqlite3_stmt* stmt_ = nullptr;
    bool failed_ = false;
};

// Begins an immediate transaction; rolls it back unless Commit succeeded.
class Transaction {
  public:
    explicit Transaction(SqliteDb& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Began() const { return began_; }
    bool Commit();

  private:
    SqliteDb& db_;
    bool began_ = false;
    bool done_ = false;
};

}  // namespace quillo::history
