#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PropertyList.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace acm {

// How far a write must have reached when its call returns. `full`: on
// disk, surviving a power cut. `relaxed`: handed to the operating system,
// surviving a crash of the app but perhaps not of the machine; for values
// that change with every key a person presses.
enum class Durability { full, relaxed };

// The database that holds every device's user defaults: one SQLite file in
// WAL mode under the data directory. A write is durable when its call
// returns; a crash at any moment loses at most the write in progress.
// Several processes may use the same file at once, waiting up to a few
// seconds for one another's writes, and one object may be called from
// several threads: each call holds the connection for its whole duration.
class DefaultsDatabase {
 public:
  // Opens (creating when missing) "<dataDirectory>/acmethod.sqlite3",
  // creating the directory too. Nothing, with a message, when it cannot be
  // opened.
  static std::shared_ptr<DefaultsDatabase> open(const std::filesystem::path& dataDirectory, std::string* error = nullptr);
  ~DefaultsDatabase();

  DefaultsDatabase(const DefaultsDatabase&) = delete;
  DefaultsDatabase& operator=(const DefaultsDatabase&) = delete;

  // The raw encoded value of a device's key, or nothing (also when the
  // database cannot be read).
  std::optional<std::string> read(std::string_view device, std::string_view key) const;
  // Returns false when the write failed (disk full, database locked too
  // long); the previous value then stays.
  bool write(std::string_view device, std::string_view key, std::string_view encoded,
             Durability durability = Durability::full);
  // True also when there was nothing to remove.
  bool remove(std::string_view device, std::string_view key);

  // The connection itself, for inspection and repair; calls through it are
  // not ordered with this object's own.
  sqlite3* handle() const { return db_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  DefaultsDatabase(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
  sqlite3* db_;
  std::filesystem::path path_;
  // The statements are prepared once. A statement serves one call at a time,
  // and a read left open on the connection would hold back the commit of a
  // concurrent write, so whole calls are serialised.
  mutable std::mutex mutex_;
  sqlite3_stmt* readStatement_ = nullptr;
  sqlite3_stmt* writeStatement_ = nullptr;
  sqlite3_stmt* removeStatement_ = nullptr;
};

// One device's domain of the user-defaults store: typed keys holding
// property-list values. A device never sees another device's keys. A value
// that cannot be decoded reads as absent, never as an error.
class UserDefaults {
 public:
  UserDefaults(std::shared_ptr<DefaultsDatabase> database, std::string device)
      : database_(std::move(database)), device_(std::move(device)) {}

  std::optional<PropertyList> object(std::string_view key) const;
  // Typed reads: absent when the key is missing or holds another kind.
  std::optional<std::string> string(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<double> real(std::string_view key) const;
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<PropertyList::Date> date(std::string_view key) const;
  std::optional<PropertyList::Array> array(std::string_view key) const;
  std::optional<PropertyList::Dictionary> dictionary(std::string_view key) const;

  // False when the value cannot be encoded (see PropertyList::toBinary) or
  // the write failed; the previous value then stays.
  bool set(std::string_view key, const PropertyList& value, Durability durability = Durability::full);
  bool remove(std::string_view key);

  const std::string& device() const { return device_; }

 private:
  std::shared_ptr<DefaultsDatabase> database_;
  std::string device_;
};

// The data directory when no --data-dir is given: $XDG_DATA_HOME/acmethod,
// else $HOME/.local/share/acmethod, else ./acmethod-data. A relative
// XDG_DATA_HOME is ignored, as the XDG base-directory rules ask.
std::filesystem::path defaultDataDirectory();

}  // namespace acm
