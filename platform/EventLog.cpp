#include "platform/EventLog.hpp"

#include "platform/SqliteSupport.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <limits>
#include <system_error>
#include <utility>

namespace acm {
namespace {

using sqlite::StatementUse;
using sqlite::execute;
using sqlite::enableWriteAheadLog;
using sqlite::kBusyTimeoutMilliseconds;

constexpr const char* kDatabaseFileName = "acmethod.sqlite3";
// The user-defaults connection may be syncing a write; waiting for it is
// better than losing the event.
constexpr std::size_t kMaxNameLength = 40;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS analytics_events ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " device TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " parameters TEXT NOT NULL,"
    " logged_at TEXT NOT NULL"
    ");"
    "CREATE INDEX IF NOT EXISTS analytics_events_by_device ON analytics_events (device, id);";
constexpr const char* kInsert = "INSERT INTO analytics_events (device, name, parameters, logged_at) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kRecent =
    "SELECT id, device, name, parameters, logged_at FROM analytics_events ORDER BY id DESC LIMIT ?1";
constexpr const char* kRecentOfDevice =
    "SELECT id, device, name, parameters, logged_at FROM analytics_events WHERE device = ?2 ORDER BY id DESC LIMIT ?1";
// AUTOINCREMENT never hands out an id again, so the ids order the events by
// age even across deletions; everything from the first event beyond the
// newest ?1 downwards goes. With fewer rows the subquery is NULL and nothing
// matches.
constexpr const char* kTrim =
    "DELETE FROM analytics_events WHERE id <= (SELECT id FROM analytics_events ORDER BY id DESC LIMIT 1 OFFSET ?1)";

std::string isoTimestamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto instant = floor<milliseconds>(time);
  const auto day = floor<days>(instant);
  const year_month_day date(day);
  const hh_mm_ss clock(instant - day);
  char text[40];
  const int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                                   static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                                   static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                                   static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
  return std::string(text, static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof text) - 1)));
}

void report(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

std::shared_ptr<EventLog> EventLog::open(const std::filesystem::path& dataDirectory, std::string* error, EventLogSettings settings) {
  assert(settings.maxEvents > 0 && settings.trimEvery > 0 && settings.clock);
  std::error_code directoryError;
  std::filesystem::create_directories(dataDirectory, directoryError);
  if (directoryError) {
    report(error, "cannot create the data directory " + dataDirectory.string() + ": " + directoryError.message());
    return nullptr;
  }
  const std::filesystem::path path = dataDirectory / kDatabaseFileName;

  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Owns the connection from here on, so every failure below closes it.
  std::shared_ptr<EventLog> log(new EventLog(db, std::move(settings)));
  const auto fail = [&](const char* stage) {
    report(error, "cannot open the event log " + path.string() + " (" + stage + "): " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(opened)));
    return nullptr;
  };
  if (opened != SQLITE_OK) return fail("open");
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  if (!enableWriteAheadLog(db)) return fail("journal mode");
  // In WAL mode NORMAL never corrupts the file; a power cut may only lose
  // the last commits, which for analytics is an acceptable price for not
  // syncing on every event.
  if (sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) return fail("synchronous");
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("schema");
  for (auto [sql, statement] : {std::pair{kInsert, &log->insertStatement_},
                                {kRecent, &log->recentStatement_},
                                {kRecentOfDevice, &log->recentOfDeviceStatement_},
                                {kTrim, &log->trimStatement_}}) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) return fail("statements");
  }
  // A process that logs fewer than trimEvery events per run would otherwise
  // never restore the bound.
  {
    std::lock_guard lock(log->mutex_);
    if (!log->trim()) return fail("trim");
  }
  return log;
}

EventLog::~EventLog() {
  sqlite3_finalize(insertStatement_);
  sqlite3_finalize(recentStatement_);
  sqlite3_finalize(recentOfDeviceStatement_);
  sqlite3_finalize(trimStatement_);
  sqlite3_close(db_);
}

bool EventLog::isValidEventName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ') return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ' ';
  });
}

bool EventLog::logEvent(std::string_view device, std::string_view name, const nlohmann::json& parameters) {
  if (!isValidEventName(name) || !(parameters.is_object() || parameters.is_null())) return false;
  // Invalid UTF-8 in a text the person typed must not cost the event (nor
  // throw), so it is stored with replacement characters.
  const std::string encoded =
      parameters.is_null() ? "{}" : parameters.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const std::string loggedAt = isoTimestamp(settings_.clock());

  std::lock_guard lock(mutex_);
  {
    StatementUse use(insertStatement_);
    if (!use.bindText(1, device) || !use.bindText(2, name) || !use.bindText(3, encoded) || !use.bindText(4, loggedAt)) return false;
    if (use.step() != SQLITE_DONE) return false;
  }
  // A failed trim leaves a few rows too many until the next attempt; the
  // event itself is stored.
  if (++loggedSinceTrim_ >= settings_.trimEvery && trim()) loggedSinceTrim_ = 0;
  return true;
}

bool EventLog::trim() {
  StatementUse use(trimStatement_);
  return use.bindCount(1, settings_.maxEvents) && use.step() == SQLITE_DONE;
}

std::vector<LoggedEvent> EventLog::recent(std::size_t limit, std::optional<std::string> device) const {
  std::vector<LoggedEvent> events;
  if (limit == 0) return events;
  std::lock_guard lock(mutex_);
  StatementUse use(device ? recentOfDeviceStatement_ : recentStatement_);
  if (!use.bindCount(1, limit) || (device && !use.bindText(2, *device))) return events;
  while (use.step() == SQLITE_ROW) {
    LoggedEvent event{.id = use.integer(0), .device = use.text(1), .name = use.text(2), .loggedAt = use.text(4)};
    event.parameters = nlohmann::json::parse(use.text(3), nullptr, false);
    if (!event.parameters.is_object()) event.parameters = nlohmann::json::object();
    events.push_back(std::move(event));
  }
  return events;
}

bool Analytics::logEvent(std::string_view name, const nlohmann::json& parameters) {
  return log_ && log_->logEvent(device_, name, parameters);
}

}  // namespace acm
