#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "history/Calculation.hpp"
#include "platform/UserDefaults.hpp"

namespace acm {

// The history of one device: its calculations, newest first, and the two
// records that connect the screens (the input screen's last inputs and the
// entry chosen for reopening). The list is read from the store once and
// written back whole after every change.
//
// There is one manager per device: every app instance of the device (several
// pages of one browser) shares it, so its operations lock.
class CalcManager {
 public:
  // The stored keys.
  static constexpr const char* kCalculationsKey = "Calculations";
  static constexpr const char* kCurrentKey = "CurrentCalculation";
  static constexpr const char* kSelectedKey = "CurrentSelectedCalculation";
  static constexpr const char* kVersionKey = "lastHistoryDataBaseVersion";
  static constexpr std::int64_t kCurrentVersion = 0;

  // The device's single manager, created and loaded on first use.
  static std::shared_ptr<CalcManager> shared(const std::shared_ptr<DefaultsDatabase>& database,
                                             const std::string& device);

  explicit CalcManager(UserDefaults userDefaults);

  std::vector<Calculation> calculations() const;
  std::optional<Calculation> currentCalculation() const;
  std::optional<Calculation> currentSelectedCalculation() const;

  // Every change is written to the store before the call returns; false when
  // the store refused the write (the change is kept in memory).
  bool addCalculation(const Calculation& record, bool moveToTop);
  bool removeCalculation(size_t index);
  bool moveCalculation(size_t from, size_t to);
  bool clearCalculations();
  bool migrateHistoryIfNeeded();
  // The input screen keeps its texts with every key pressed; those writes
  // may be relaxed (see Durability).
  bool setCurrentCalculation(std::optional<Calculation> record, Durability durability = Durability::full);
  bool setCurrentSelectedCalculation(std::optional<Calculation> record);

 private:
  std::vector<Calculation> loadCalculations();
  bool saveCalculations();
  bool saveCurrentCalculations(Durability durability = Durability::full);
  std::optional<Calculation> loadRecord(const char* key) const;
  bool resetStoredList();

  mutable std::mutex mutex_;
  UserDefaults userDefaults_;
  std::vector<Calculation> calculations_;
  std::optional<Calculation> currentCalculation_;
  std::optional<Calculation> currentSelectedCalculation_;
};

// Builds the record of a successful calculation from the typed texts and
// adds it to the top of the history, moving an equal entry up. False when the
// texts do not read (nothing is stored then) or the store refused the write.
bool buildCalculation(CalcManager& manager, const std::string& aText, const std::string& bText,
                      const std::string& cText);

}  // namespace acm
