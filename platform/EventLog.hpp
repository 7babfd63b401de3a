#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace acm {

// One event as the analytics storage holds it.
struct LoggedEvent {
  std::int64_t id = 0;
  std::string device{};
  std::string name{};
  // Always an object; a stored text that is not one reads as an empty object.
  nlohmann::json parameters = nlohmann::json::object();
  // ISO-8601 in UTC with milliseconds, e.g. "2024-05-01T12:34:56.789Z".
  std::string loggedAt{};
};

struct EventLogSettings {
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // Beyond this many rows the oldest events are deleted, so a busy server
  // cannot grow the shared database file without bound.
  std::size_t maxEvents = 100'000;
  // Counting the rows costs a scan, so the bound is restored only once per
  // this many events logged through one EventLog (and once at opening).
  std::size_t trimEvery = 1'000;
  Clock clock = [] { return std::chrono::system_clock::now(); };
};

// The analytics service's storage: events in the table analytics_events of
// the app's database file. It keeps its own connection, because losing the
// last events in a power cut is acceptable here and so commits need not wait
// for the disk, which the user-defaults connection must. One object may be
// called from several threads; each call holds the connection throughout.
class EventLog {
 public:
  // Opens (creating when missing) "<dataDirectory>/acmethod.sqlite3" and the
  // directory. Nothing, with a message, when it cannot be opened.
  static std::shared_ptr<EventLog> open(const std::filesystem::path& dataDirectory, std::string* error = nullptr,
                                        EventLogSettings settings = {});
  ~EventLog();

  EventLog(const EventLog&) = delete;
  EventLog& operator=(const EventLog&) = delete;

  // False, with nothing stored, for a name that isValidEventName refuses,
  // parameters that are neither an object nor null (null stands for "no
  // parameters"), or a failed write.
  bool logEvent(std::string_view device, std::string_view name, const nlohmann::json& parameters);

  // The newest events first, at most limit of them, of one device or of all.
  // Empty also when the database cannot be read.
  std::vector<LoggedEvent> recent(std::size_t limit, std::optional<std::string> device = std::nullopt) const;

  // 1 to 40 characters of ASCII letters, digits, underscores and inner
  // spaces. Analytics services keep names that short and plain; spaces are
  // allowed because the app itself sends a few names written with them.
  static bool isValidEventName(std::string_view name);

  // The connection itself, for inspection; calls through it are not ordered
  // with this object's own.
  sqlite3* handle() const { return db_; }

 private:
  EventLog(sqlite3* db, EventLogSettings settings) : db_(db), settings_(std::move(settings)) {}
  bool trim();

  sqlite3* db_;
  EventLogSettings settings_;
  mutable std::mutex mutex_;
  std::size_t loggedSinceTrim_ = 0;
  sqlite3_stmt* insertStatement_ = nullptr;
  sqlite3_stmt* recentStatement_ = nullptr;
  sqlite3_stmt* recentOfDeviceStatement_ = nullptr;
  sqlite3_stmt* trimStatement_ = nullptr;
};

// The app's view of the analytics service: one device's logEvent. Without an
// event log (the store could not be opened) events are dropped, because the
// app must work the same with analytics unavailable.
class Analytics {
 public:
  Analytics(std::shared_ptr<EventLog> log, std::string device) : log_(std::move(log)), device_(std::move(device)) {}

  bool logEvent(std::string_view name, const nlohmann::json& parameters = nlohmann::json::object());

  const std::string& device() const { return device_; }

 private:
  std::shared_ptr<EventLog> log_;
  std::string device_;
};

}  // namespace acm
