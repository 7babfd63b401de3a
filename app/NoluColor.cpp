/*
 * Supplies the app's palette. Each colour is computed on its first request and kept under its name
 * in computed_ for the rest of the instance. The five bar colours come from a macro and are
 * darkened in dark appearance. The other colours come from the system colours for the current
 * appearance, and forTag maps tags 101 to 105 to the bar colours.
 */
#include "app/NoluColor.hpp"

#include "app/ColorManager.hpp"
#include "platform/ui/SystemColors.hpp"

namespace acm {

// A stored colour is returned as it is, so a later change of appearance does not recompute it: a
// colour first asked for in light appearance stays light.
Color NoluColor::remembered(const char* name, const std::function<Color()>& make) {
  auto found = computed_.find(name);
  if (found != computed_.end()) return found->second;
  return computed_.emplace(name, make()).first->second;
}

// The bar colours go darker in dark appearance, by the same factor.
#define ADJUSTED(member, value)                                                                        \
  Color NoluColor::member() {                                                                          \
    return remembered(#member, [&] { return ColorManager::darkModeAdjusted(value, 0.7, isDark_()); }); \
  }
// In dark appearance each bar colour's brightness is scaled to 70%, and in light appearance the
// given value is used as it is.
ADJUSTED(barBackgroundDark, Color::rgb(0, 0.15, 0.10))
ADJUSTED(barBackground, Color::rgb(0.22, 0.47, 0.42))
ADJUSTED(sectionBackground, Color::rgb(0, 0.30, 0.25))
ADJUSTED(accent, Color::rgb(0.96, 0.26, 0.21))
ADJUSTED(clearTint, SystemColors::clear())
#undef ADJUSTED

Color NoluColor::lightText() { return remembered("lightText", [] { return Color::white(0.9); }); }
Color NoluColor::groupedBackground() {
  return remembered("groupedBackground", [&] { return SystemColors::tertiaryGroupedBackground(isDark_()); });
}
Color NoluColor::disabledText() { return remembered("disabledText", [&] { return SystemColors::gray(isDark_()); }); }
Color NoluColor::labelText() { return remembered("labelText", [&] { return SystemColors::label(isDark_()); }); }
Color NoluColor::shadowGray() { return remembered("shadowGray", [&] { return SystemColors::gray(isDark_()); }); }
Color NoluColor::shadowLabel() { return remembered("shadowLabel", [&] { return SystemColors::label(isDark_()); }); }
Color NoluColor::background() { return remembered("background", [&] { return SystemColors::background(isDark_()); }); }
Color NoluColor::neutralGray() {
  // Picks gray in dark appearance and gray4 in light.
  return remembered("neutralGray", [&] { return isDark_() ? SystemColors::gray(true) : SystemColors::gray4(false); });
}
Color NoluColor::warning() { return remembered("warning", [&] { return SystemColors::orange(isDark_()); }); }
Color NoluColor::error() { return remembered("error", [&] { return SystemColors::red(isDark_()); }); }

std::optional<Color> NoluColor::forTag(int tag) {
  switch (tag) {
    case 101: return barBackgroundDark();
    case 102: return barBackground();
    case 103: return sectionBackground();
    case 104: return accent();
    case 105: return clearTint();
  }
  // Other tags give no colour, and applyTheme then leaves the background unchanged.
  return std::nullopt;
}

}  // namespace acm
