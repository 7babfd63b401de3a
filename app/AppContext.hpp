#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/NoluColor.hpp"
#include "core/Localizer.hpp"
#include "core/NoluInputManager.hpp"
#include "core/NoluMathOperation.hpp"
#include "core/NoluStringOutput.hpp"
#include "history/CalcManager.hpp"
#include "platform/EventLog.hpp"
#include "platform/MainQueue.hpp"
#include "platform/NotificationCenter.hpp"
#include "platform/UserDefaults.hpp"
#include "platform/ui/Ui.hpp"

namespace acm {

// What every app instance of the process shares: the store and the event log.
struct AppEnvironment {
  std::shared_ptr<DefaultsDatabase> database;
  std::shared_ptr<EventLog> eventLog;
  std::filesystem::path dataDirectory;
};

// How the page that started the instance looks.
struct DeviceTraits {
  std::string device;
  std::string languageCode = "en";
  bool dark = false;
  std::string idiom = "phone";
  double width = 390;
  double height = 844;
};

// One app instance's world: what a phone would give an app (main queue,
// widgets, notification centre, user defaults, analytics) and the app's own
// single instances (step collector, parser, history, palette). Everything
// here is used on the instance's main queue only.
class AppContext {
 public:
  AppContext(MainQueue& queue, const AppEnvironment& environment, DeviceTraits traits);
  // The screens go first: they still talk to the notification centre and
  // the widget registry on their way out.
  ~AppContext() { ui_.setWindow(nullptr); }
  AppContext(const AppContext&) = delete;
  AppContext& operator=(const AppContext&) = delete;

  MainQueue& queue() { return queue_; }
  Ui& ui() { return ui_; }
  NotificationCenter& notifications() { return notifications_; }
  UserDefaults& userDefaults() { return userDefaults_; }
  CalcManager& calcManager() { return *calcManager_; }
  Analytics& analytics() { return analytics_; }
  const Localizer& localizer() const { return *localizer_; }
  std::string localized(const std::string& key, std::string_view comment = {}) const {
    return localizer_->text(key, comment);
  }
  NoluColor& colors() { return colors_; }
  const DeviceTraits& traits() const { return traits_; }
  bool isDark() const { return traits_.dark; }
  void setDark(bool dark) { traits_.dark = dark; }
  const AppEnvironment& environment() const { return environment_; }

  NoluStringOutput& stringOutput() { return stringOutput_; }
  NoluMathOperation& math() { return math_; }
  NoluInputManager& inputManager() { return inputManager_; }

  // Set while a calculation runs: the keypad, the calculate key, clear-all
  // and the menu button then do nothing.
  bool isCalculationRunning = false;

  // "CalculateViewController#3": screens built more than once in a run get
  // ids of their own.
  std::string screenName(const std::string& className);

 private:
  MainQueue& queue_;
  AppEnvironment environment_;
  DeviceTraits traits_;
  Ui ui_;
  NotificationCenter notifications_;
  UserDefaults userDefaults_;
  std::shared_ptr<CalcManager> calcManager_;
  Analytics analytics_;
  const Localizer* localizer_;
  NoluColor colors_;
  NoluStringOutput stringOutput_;
  NoluMathOperation math_;
  NoluInputManager inputManager_;
  std::map<std::string, int> screenCounts_;
};

}  // namespace acm
