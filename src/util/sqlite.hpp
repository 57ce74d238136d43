#pragma once
// A thin RAII layer over SQLite. Every connection enforces foreign keys and
// waits for a busy database; statements bind parameters, never build SQL from
// values. Reads are typed strictly: a column is read only as the type it holds.
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "util/result.hpp"

namespace velmo::sqlite {

class Statement;

enum class OpenMode { ReadWriteCreate, ReadWrite, ReadOnly };

// Why a database did not open: SQLite's result code beside its message, for
// callers whose answer depends on the kind of failure.
struct OpenFailure {
  int code = SQLITE_ERROR;
  std::string message;
};

class Database {
 public:
  static Result<Database> open(const std::filesystem::path& file, OpenMode mode = OpenMode::ReadWriteCreate,
                               std::chrono::milliseconds busy_timeout = std::chrono::seconds(5));
  static std::expected<Database, OpenFailure> open_with_code(
      const std::filesystem::path& file, OpenMode mode = OpenMode::ReadWriteCreate,
      std::chrono::milliseconds busy_timeout = std::chrono::seconds(5));

  Database(Database&&) noexcept = default;
  Database& operator=(Database&&) noexcept = default;

  // Runs one or more statements that take no parameters.
  Status exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);

  Result<int64_t> user_version();
  int64_t last_insert_rowid() const;
  int changes() const;
  std::string error_text() const;
  // The byte offset inside the statement text of the last failed prepare's
  // error, when SQLite knows one.
  std::optional<int> error_offset() const;
  sqlite3* handle() const { return db_.get(); }

 private:
  struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
  };
  explicit Database(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Closer> db_;
};

enum class Step { Row, Done };

class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;

  // Parameters are numbered from 1, as in "?1".
  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind_null(int index);

  Result<Step> step();
  // Steps to the end, for statements that return no rows.
  Status run();
  void reset();

  // Strict typed reads; "cannot be read with its type" when the column holds
  // another type (or text that is not valid UTF-8). A text is checked
  // whole and kept up to `max_bytes`, cut where a character begins.
  Result<std::string> text(int column, size_t max_bytes = std::string::npos) const;
  Result<int64_t> integer(int column) const;
  Result<double> real(int column) const;
  bool is_null(int column) const;

 private:
  friend class Database;
  struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
  };
  Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
  std::string error_text() const;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
  sqlite3* db_;
  int bind_error_ = SQLITE_OK;
};

// Commits when `commit()` is called; rolls back when it goes out of scope
// without that, so an early return never leaves a transaction open.
class Transaction {
 public:
  static Result<Transaction> begin(Database& db, bool immediate = true);
  Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Status commit();

 private:
  explicit Transaction(Database* db) : db_(db) {}
  Database* db_;
};

}  // namespace velmo::sqlite
