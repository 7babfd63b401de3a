#include "platform/SqliteSupport.hpp"

namespace acm::sqlite {

bool enableWriteAheadLog(sqlite3* db) {
  constexpr int kPauseMilliseconds = 5;
  for (int waited = 0;; waited += kPauseMilliseconds) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &statement, nullptr) != SQLITE_OK) {
      sqlite3_finalize(statement);
      return false;
    }
    const int stepped = sqlite3_step(statement);
    bool enabled = false;
    if (stepped == SQLITE_ROW) {
      const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      enabled = mode && sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(statement);
    if (enabled) return true;
    // A row naming another mode or a busy answer is retried; any other step result ends the
    // attempt at once.
    if ((stepped != SQLITE_ROW && stepped != SQLITE_BUSY) || waited >= kBusyTimeoutMilliseconds) return false;
    sqlite3_sleep(kPauseMilliseconds);
  }
}

}  // namespace acm::sqlite
