#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace acm::sqlite {

// How long a connection waits for another writer before giving up.
inline constexpr int kBusyTimeoutMilliseconds = 5000;

inline bool execute(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Switching to WAL needs the file to itself for a moment. While another
// process is creating the database SQLite answers SQLITE_BUSY, or the old
// mode, without consulting the busy handler, so this waits by itself, as
// long as the busy timeout would. True when WAL is in force.
bool enableWriteAheadLog(sqlite3* db);

// Leaves a cached statement ready for its next call and, for a read, ends
// the read transaction, which would otherwise keep its snapshot (and stop
// checkpoints) until the next call.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  // SQLite reads a null pointer as SQL NULL even with a zero length, which
  // NOT NULL columns refuse; empty text and blobs need a real address.
  bool bindText(int index, std::string_view text) {
    return sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC,
                               SQLITE_UTF8) == SQLITE_OK;
  }
  bool bindBlob(int index, std::string_view bytes) {
    return sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_STATIC) ==
           SQLITE_OK;
  }
  bool bindCount(int index, std::size_t count) {
    const auto clamped = std::min<std::size_t>(count, std::numeric_limits<sqlite3_int64>::max());
    return sqlite3_bind_int64(statement_, index, static_cast<sqlite3_int64>(clamped)) == SQLITE_OK;
  }
  int step() { return sqlite3_step(statement_); }
  std::string text(int column) const {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int length = sqlite3_column_bytes(statement_, column);
    return bytes && length > 0 ? std::string(bytes, static_cast<std::size_t>(length)) : std::string();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

}  // namespace acm::sqlite
