#include "platform/UserDefaults.hpp"

#include "platform/SqliteSupport.hpp"

#include <sqlite3.h>

#include <cassert>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace acm {
namespace {

using sqlite::StatementUse;
using sqlite::execute;
using sqlite::enableWriteAheadLog;
using sqlite::kBusyTimeoutMilliseconds;

constexpr const char* kDatabaseFileName = "acmethod.sqlite3";
// Long enough for another process's write, including its fsync, to finish.

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS user_defaults ("
    " device TEXT NOT NULL,"
    " key TEXT NOT NULL,"
    " value BLOB NOT NULL,"
    " PRIMARY KEY (device, key)"
    ") WITHOUT ROWID";
constexpr const char* kSelectValue = "SELECT value FROM user_defaults WHERE device = ?1 AND key = ?2";
constexpr const char* kUpsertValue =
    "INSERT INTO user_defaults (device, key, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (device, key) DO UPDATE SET value = excluded.value";
constexpr const char* kDeleteValue = "DELETE FROM user_defaults WHERE device = ?1 AND key = ?2";

void report(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

std::shared_ptr<DefaultsDatabase> DefaultsDatabase::open(const std::filesystem::path& dataDirectory, std::string* error) {
  std::error_code directoryError;
  std::filesystem::create_directories(dataDirectory, directoryError);
  if (directoryError) {
    report(error, "cannot create the data directory " + dataDirectory.string() + ": " + directoryError.message());
    return nullptr;
  }
  const std::filesystem::path path = dataDirectory / kDatabaseFileName;

  // FULLMUTEX keeps SQLite itself consistent for anyone using handle()
  // alongside this object's own calls.
  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Owns the connection until the object does, so every failure below closes it.
  std::shared_ptr<DefaultsDatabase> database(new DefaultsDatabase(db, path));
  const auto fail = [&](const char* stage) {
    report(error, "cannot open the user-defaults database " + path.string() + " (" + stage + "): " +
                      (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened)));
    return nullptr;
  };
  if (opened != SQLITE_OK) return fail("open");
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  // The pragmas are the first statements to read the file, so a file that
  // is not a database is found here.
  if (!enableWriteAheadLog(db)) return fail("journal mode");
  // In WAL mode FULL syncs the log at every commit: a write that returned
  // survives a power loss, not only a crash of the process.
  if (!execute(db, "PRAGMA synchronous=FULL")) return fail("synchronous");
  if (!execute(db, kCreateTable)) return fail("schema");
  for (auto [sql, statement] : {std::pair{kSelectValue, &database->readStatement_},
                                {kUpsertValue, &database->writeStatement_},
                                {kDeleteValue, &database->removeStatement_}}) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) return fail("statements");
  }
  return database;
}

DefaultsDatabase::~DefaultsDatabase() {
  sqlite3_finalize(readStatement_);
  sqlite3_finalize(writeStatement_);
  sqlite3_finalize(removeStatement_);
  sqlite3_close(db_);
}

std::optional<std::string> DefaultsDatabase::read(std::string_view device, std::string_view key) const {
  std::lock_guard lock(mutex_);
  StatementUse use(readStatement_);
  if (!use.bindText(1, device) || !use.bindText(2, key)) return std::nullopt;
  if (use.step() != SQLITE_ROW) return std::nullopt;
  const void* bytes = sqlite3_column_blob(use.get(), 0);
  const int length = sqlite3_column_bytes(use.get(), 0);
  if (!bytes || length <= 0) return std::string();
  return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(length));
}

bool DefaultsDatabase::write(std::string_view device, std::string_view key, std::string_view encoded,
                             Durability durability) {
  std::lock_guard lock(mutex_);
  // In WAL mode a NORMAL commit skips the sync but never damages the file;
  // the connection goes back to FULL before anyone else writes.
  const bool relaxed = durability == Durability::relaxed;
  if (relaxed && !execute(db_, "PRAGMA synchronous=NORMAL")) return false;
  // A single statement in autocommit mode is its own transaction: it
  // commits, synced, before step returns, and a failure rolls it back.
  bool written = false;
  {
    StatementUse use(writeStatement_);
    written = use.bindText(1, device) && use.bindText(2, key) && use.bindBlob(3, encoded) && use.step() == SQLITE_DONE;
  }
  if (relaxed) execute(db_, "PRAGMA synchronous=FULL");
  return written;
}

bool DefaultsDatabase::remove(std::string_view device, std::string_view key) {
  std::lock_guard lock(mutex_);
  StatementUse use(removeStatement_);
  if (!use.bindText(1, device) || !use.bindText(2, key)) return false;
  return use.step() == SQLITE_DONE;
}

std::optional<PropertyList> UserDefaults::object(std::string_view key) const {
  assert(database_);
  const auto encoded = database_->read(device_, key);
  if (!encoded) return std::nullopt;
  return PropertyList::fromBinary(*encoded);
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  const auto value = object(key);
  if (!value || !value->string()) return std::nullopt;
  return *value->string();
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
  const auto value = object(key);
  return value ? value->integer() : std::nullopt;
}

std::optional<double> UserDefaults::real(std::string_view key) const {
  const auto value = object(key);
  return value ? value->real() : std::nullopt;
}

std::optional<bool> UserDefaults::boolean(std::string_view key) const {
  const auto value = object(key);
  return value ? value->boolean() : std::nullopt;
}

std::optional<PropertyList::Date> UserDefaults::date(std::string_view key) const {
  const auto value = object(key);
  return value ? value->date() : std::nullopt;
}

std::optional<PropertyList::Array> UserDefaults::array(std::string_view key) const {
  auto value = object(key);
  if (!value || !value->array()) return std::nullopt;
  return *value->array();
}

std::optional<PropertyList::Dictionary> UserDefaults::dictionary(std::string_view key) const {
  auto value = object(key);
  if (!value || !value->dictionary()) return std::nullopt;
  return *value->dictionary();
}

bool UserDefaults::set(std::string_view key, const PropertyList& value, Durability durability) {
  assert(database_);
  const std::string encoded = value.toBinary();
  if (encoded.empty()) return false;
  return database_->write(device_, key, encoded, durability);
}

bool UserDefaults::remove(std::string_view key) {
  assert(database_);
  return database_->remove(device_, key);
}

std::filesystem::path defaultDataDirectory() {
  const auto variable = [](const char* name) -> std::string {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  if (const std::filesystem::path dataHome = variable("XDG_DATA_HOME"); dataHome.is_absolute()) {
    return dataHome / "acmethod";
  }
  if (const std::string home = variable("HOME"); !home.empty()) {
    return std::filesystem::path(home) / ".local" / "share" / "acmethod";
  }
  return std::filesystem::path(".") / "acmethod-data";
}

}  // namespace acm
