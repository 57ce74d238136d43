/*
 * Opens SQLite connections, runs SQL on them and turns SQLite's result codes into values that
 * carry a message. The usual path is to open a Database, prepare a Statement, bind its parameters,
 * step it, and read columns while the step says Row. The bind calls chain and return no status, so
 * a failed one is remembered and comes out of the next step. A Transaction wraps such work on one
 * Database and undoes it unless its commit succeeds.
 */
#include "util/sqlite.hpp"

#include "util/utf8.hpp"

namespace velmo::sqlite {

namespace {

constexpr const char* kWrongType = "cannot be read with its type";

}  // namespace

Result<Database> Database::open(const std::filesystem::path& file, OpenMode mode,
                                std::chrono::milliseconds busy_timeout) {
  auto db = open_with_code(file, mode, busy_timeout);
  if (!db) return fail(std::move(db.error().message));
  return std::move(*db);
}

std::expected<Database, OpenFailure> Database::open_with_code(const std::filesystem::path& file, OpenMode mode,
                                                              std::chrono::milliseconds busy_timeout) {
  int flags = SQLITE_OPEN_NOMUTEX;
  switch (mode) {
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
  }
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
  // SQLite usually hands back a handle even when the open fails, and it must still be closed.
  // Owning it before rc is looked at covers the early return; the message is copied out first,
  // while the handle is still open.
  Database db(raw);
  if (rc != SQLITE_OK) {
    std::string msg = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return std::unexpected(OpenFailure{rc, std::move(msg)});
  }
  sqlite3_extended_result_codes(raw, 1);
  sqlite3_busy_timeout(raw, static_cast<int>(busy_timeout.count()));
  // SQLite keeps this setting per connection, not in the file, so it is turned on at each open; a
  // connection that cannot set it is not handed out.
  if (auto fk = db.exec("PRAGMA foreign_keys=ON"); !fk)
    return std::unexpected(OpenFailure{sqlite3_errcode(raw), fk.error()});
  return db;
}

Status Database::exec(std::string_view sql) {
  // sqlite3_exec reads up to a NUL, which a string_view need not have at its end.
  std::string owned(sql);
  char* err = nullptr;
  if (sqlite3_exec(db_.get(), owned.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::string msg = err ? err : error_text();
    sqlite3_free(err);
    return fail(msg);
  }
  return {};
}

Result<Statement> Database::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK)
    return fail(error_text());
  return Statement(stmt, db_.get());
}

Result<int64_t> Database::user_version() {
  auto st = prepare("PRAGMA user_version");
  if (!st) return std::unexpected(st.error());
  // The value can be read only once the statement stands on its row.
  auto step = st->step();
  if (!step) return std::unexpected(step.error());
  return st->integer(0);
}

int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }
int Database::changes() const { return sqlite3_changes(db_.get()); }
std::string Database::error_text() const { return sqlite3_errmsg(db_.get()); }
std::optional<int> Database::error_offset() const {
  const int offset = sqlite3_error_offset(db_.get());
  if (offset < 0) return std::nullopt;
  return offset;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the caller's text may go away
  // before the step.
  int rc = sqlite3_bind_text64(stmt_.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  // The first failure is kept, since a later bind that works must not hide it.
  if (rc != SQLITE_OK && bind_error_ == SQLITE_OK) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_.get(), index, value);
  if (rc != SQLITE_OK && bind_error_ == SQLITE_OK) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind(int index, double value) {
  int rc = sqlite3_bind_double(stmt_.get(), index, value);
  if (rc != SQLITE_OK && bind_error_ == SQLITE_OK) bind_error_ = rc;
  return *this;
}

Statement& Statement::bind_null(int index) {
  int rc = sqlite3_bind_null(stmt_.get(), index);
  if (rc != SQLITE_OK && bind_error_ == SQLITE_OK) bind_error_ = rc;
  return *this;
}

std::string Statement::error_text() const { return sqlite3_errmsg(db_); }

Result<Step> Statement::step() {
  if (bind_error_ != SQLITE_OK) return fail(sqlite3_errstr(bind_error_));
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return Step::Row;
  if (rc == SQLITE_DONE) return Step::Done;
  return fail(error_text());
}

Status Statement::run() {
  for (;;) {
    auto s = step();
    if (!s) return std::unexpected(s.error());
    if (*s == Step::Done) return {};
  }
}

// Makes the statement ready for another round. SQLite's own reset keeps the bound values, so they
// are cleared apart, and a remembered bind error is dropped with them.
void Statement::reset() {
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  bind_error_ = SQLITE_OK;
}

Result<std::string> Statement::text(int column, size_t max_bytes) const {
  // The type is asked first because sqlite3_column_text converts other types to text, after which
  // the check would mean nothing.
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_TEXT) return fail(kWrongType);
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), column));
  const std::string_view value(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt_.get(), column)));
  if (!is_valid_utf8(value)) return fail(kWrongType);
  // Copied, because SQLite's buffer lasts only until the next step, reset or finalize.
  return std::string(first_bytes(value, max_bytes));
}

Result<int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(stmt_.get(), column) != SQLITE_INTEGER) return fail(kWrongType);
  return sqlite3_column_int64(stmt_.get(), column);
}

Result<double> Statement::real(int column) const {
  int type = sqlite3_column_type(stmt_.get(), column);
  // Whole numbers are taken too: a column of NUMERIC affinity stores 2.0 as the integer 2.
  if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) return fail(kWrongType);
  return sqlite3_column_double(stmt_.get(), column);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_.get(), column) == SQLITE_NULL; }

Result<Transaction> Transaction::begin(Database& db, bool immediate) {
  // IMMEDIATE takes the write lock here, so a busy database shows up before any work is done and
  // not at the first write.
  if (auto r = db.exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN"); !r) return std::unexpected(r.error());
  return Transaction(&db);
}

Transaction::~Transaction() {
  if (db_) (void)db_->exec("ROLLBACK");
}

Status Transaction::commit() {
  auto r = db_->exec("COMMIT");
  // Only a successful commit disarms the destructor; after a failed one, such as on a busy
  // database, the rollback still runs.
  if (r) db_ = nullptr;
  return r;
}

}  // namespace velmo::sqlite
