/*
 * Keeps one history manager per store and device, loads the list and the two screen-linking
 * records from the store when it is built, and writes the whole list back after every change. Each
 * public method takes the mutex, changes the copy in memory, then calls saveCalculations or
 * saveCurrentCalculations so that the store mirrors memory. A refused write returns false but
 * keeps the change. The private load and save helpers expect the mutex to be held already, and
 * std::mutex is not recursive, so they must not lock again.
 */
#include "history/CalcManager.hpp"

#include <algorithm>
#include <map>

namespace acm {

std::shared_ptr<CalcManager> CalcManager::shared(const std::shared_ptr<DefaultsDatabase>& database,
                                                 const std::string& device) {
  // Managers live as long as some app instance of their device holds them;
  // the registry only lets later instances find the same one.
  static std::mutex registryMutex;
  // The key pairs the store's address with the device name. The weak_ptr keeps the registry from
  // holding a manager alive.
  static std::map<std::pair<const DefaultsDatabase*, std::string>, std::weak_ptr<CalcManager>> registry;
  std::lock_guard lock(registryMutex);
  const auto key = std::pair{database.get(), device};
  if (auto found = registry.find(key); found != registry.end()) {
    if (auto existing = found->second.lock()) return existing;
  }
  // Dead entries are pruned only when a new manager is made. This also drops an expired entry
  // under this key just before it is replaced.
  std::erase_if(registry, [](const auto& item) { return item.second.expired(); });
  auto manager = std::make_shared<CalcManager>(UserDefaults(database, device));
  registry[key] = manager;
  return manager;
}

CalcManager::CalcManager(UserDefaults userDefaults) : userDefaults_(std::move(userDefaults)) {
  std::lock_guard lock(mutex_);
  calculations_ = loadCalculations();
  currentCalculation_ = loadRecord(kCurrentKey);
  currentSelectedCalculation_ = loadRecord(kSelectedKey);
}

std::vector<Calculation> CalcManager::calculations() const {
  std::lock_guard lock(mutex_);
  return calculations_;
}

std::optional<Calculation> CalcManager::currentCalculation() const {
  std::lock_guard lock(mutex_);
  return currentCalculation_;
}

std::optional<Calculation> CalcManager::currentSelectedCalculation() const {
  std::lock_guard lock(mutex_);
  return currentSelectedCalculation_;
}

std::optional<Calculation> CalcManager::loadRecord(const char* key) const {
  auto dictionary = userDefaults_.dictionary(key);
  if (!dictionary) return std::nullopt;
  return Calculation::fromDictionary(*dictionary);
}

std::vector<Calculation> CalcManager::loadCalculations() {
  std::vector<Calculation> records;
  if (auto stored = userDefaults_.array(kCalculationsKey)) {
    // A stray element that is not a record is passed over instead of costing
    // the whole history.
    for (const auto& item : *stored) {
      if (item.dictionary()) records.push_back(Calculation::fromDictionary(*item.dictionary()));
    }
  }
  // An empty or unreadable list rewrites the stored key as an empty array, so unreadable elements
  // do not stay in the store.
  if (records.empty()) {
    calculations_.clear();
    resetStoredList();
  }
  return records;
}

// The result of remove is ignored. The stored value ends as whatever calculations_ holds, which
// callers clear first, so it becomes an empty array.
bool CalcManager::resetStoredList() {
  userDefaults_.remove(kCalculationsKey);
  return saveCalculations();
}

bool CalcManager::saveCalculations() {
  PropertyList::Array stored;
  stored.reserve(calculations_.size());
  for (const auto& record : calculations_) stored.emplace_back(record.asDictionary());
  return userDefaults_.set(kCalculationsKey, PropertyList(std::move(stored)));
}

bool CalcManager::saveCurrentCalculations(Durability durability) {
  bool saved = true;
  // Both records are rewritten on every call. A present record is stored as a dictionary and an
  // absent one deletes its key. The result is true only if both writes succeed.
  for (auto [key, record] : {std::pair{kCurrentKey, &currentCalculation_}, {kSelectedKey, &currentSelectedCalculation_}}) {
    saved &= *record ? userDefaults_.set(key, PropertyList((*record)->asDictionary()), durability)
                     : userDefaults_.remove(key);
  }
  return saved;
}

bool CalcManager::addCalculation(const Calculation& record, bool moveToTop) {
  std::lock_guard lock(mutex_);
  // Duplicates are matched by _latexString alone. With [A,B,C] and an equal B and moveToTop, the
  // list becomes [B,A,C], holding the new record. Without moveToTop it stays unchanged and nothing
  // is written.
  auto existing = std::find_if(calculations_.begin(), calculations_.end(),
                               [&](const Calculation& entry) { return entry._latexString == record._latexString; });
  if (existing != calculations_.end()) {
    if (!moveToTop) return true;
    calculations_.erase(existing);
  }
  calculations_.insert(calculations_.begin(), record);
  return saveCalculations();
}

bool CalcManager::removeCalculation(size_t index) {
  std::lock_guard lock(mutex_);
  // An out-of-range index changes nothing, writes nothing and reports success.
  if (index >= calculations_.size()) return true;
  calculations_.erase(calculations_.begin() + static_cast<std::ptrdiff_t>(index));
  return saveCalculations();
}

bool CalcManager::moveCalculation(size_t from, size_t to) {
  std::lock_guard lock(mutex_);
  if (from >= calculations_.size() || to >= calculations_.size()) return true;
  // to indexes the final list. Moving 0 to 2 in [A,B,C] leaves [B,C] after the erase, then
  // [B,C,A].
  Calculation moved = std::move(calculations_[from]);
  calculations_.erase(calculations_.begin() + static_cast<std::ptrdiff_t>(from));
  calculations_.insert(calculations_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return saveCalculations();
}

bool CalcManager::clearCalculations() {
  std::lock_guard lock(mutex_);
  calculations_.clear();
  return resetStoredList();
}

bool CalcManager::migrateHistoryIfNeeded() {
  std::lock_guard lock(mutex_);
  // A missing version counts as 0. Since kCurrentVersion is 0, the reset below is skipped whenever
  // a stored version is 0 or higher, or absent.
  if (userDefaults_.integer(kVersionKey).value_or(0) >= kCurrentVersion) return true;
  calculations_.clear();
  bool saved = resetStoredList();
  // The version is written even when the reset failed. Either failure gives false.
  return userDefaults_.set(kVersionKey, PropertyList(kCurrentVersion)) && saved;
}

bool CalcManager::setCurrentCalculation(std::optional<Calculation> record, Durability durability) {
  std::lock_guard lock(mutex_);
  currentCalculation_ = std::move(record);
  return saveCurrentCalculations(durability);
}

bool CalcManager::setCurrentSelectedCalculation(std::optional<Calculation> record) {
  std::lock_guard lock(mutex_);
  currentSelectedCalculation_ = std::move(record);
  return saveCurrentCalculations();
}

bool buildCalculation(CalcManager& manager, const std::string& aText, const std::string& bText,
                      const std::string& cText) {
  auto record = Calculation::fromTexts(aText, bText, cText);
  // Texts that do not read leave the store untouched.
  return record && manager.addCalculation(*record, true);
}

}  // namespace acm
