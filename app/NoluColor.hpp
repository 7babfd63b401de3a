#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/ui/Color.hpp"

namespace acm {

// The app's palette. Every member is computed on first use and then kept
// for the rest of the run, so a later switch of appearance leaves computed
// members as they were.
class NoluColor {
 public:
  explicit NoluColor(std::function<bool()> isDark) : isDark_(std::move(isDark)) {}

  Color barBackgroundDark();
  Color barBackground();
  Color sectionBackground();
  Color accent();
  Color clearTint();
  Color lightText();
  Color groupedBackground();
  Color disabledText();
  Color labelText();
  Color shadowGray();
  Color shadowLabel();
  Color background();
  Color neutralGray();
  Color warning();
  Color error();

  // The background colour that view tags 101…105 select.
  std::optional<Color> forTag(int tag);

 private:
  Color remembered(const char* name, const std::function<Color()>& make);

  std::function<bool()> isDark_;
  std::map<std::string, Color> computed_;
};

}  // namespace acm
