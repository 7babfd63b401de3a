#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/UserDefaults.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

class AppContext;
class StackView;

// The input page: the fields a, b and c of a·x² + b·x + c, the app's own
// keypad, the delete and calculate keys, and the toolbar's clear-all
// button. Calculating reports an input error on its field, or records the
// calculation in the history and shows the solution page.
class CalculateViewController : public LayoutViewController, private TextField::Delegate {
 public:
  CalculateViewController(AppContext& app, const std::string& layout, const std::string& identifier);

  std::shared_ptr<Label> fillInLabel;
  std::shared_ptr<View> bannerBackgroundView;
  std::shared_ptr<Button> clearAllButton;
  std::shared_ptr<StackView> keypadStackView;
  std::shared_ptr<TextField> aTextField, bTextField, cTextField;
  std::shared_ptr<Button> deleteButton, calculateButton;
  TextField* currentTextField = nullptr;

  void tappedKeypadButtonWithValue(const std::string& title);
  void tappedDeleteButton();
  void tappedCalculateButton();
  void handleClearAllButton();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 protected:
  void bind() override;

 private:
  void showError(const std::string& key, const std::vector<TextField*>& fields);
  void setUpToolbar();
  void restoreFields();
  void keepInputs(Durability durability = Durability::full);
  void fill(const std::map<std::string, std::string>& inputs);
  std::vector<TextField*> fields() const;
  // The fields under the keys of a record's inputParameters.
  std::array<std::pair<const char*, TextField*>, 3> fieldsByKey() const;
  void highlightAll(const Color& color);

  // TextField::Delegate
  void didBeginEditing(TextField& field) override;
  void didChangeSelection(TextField& field) override;
  void didChangeText(TextField& field) override;

  AppContext& app_;
};

}  // namespace acm
