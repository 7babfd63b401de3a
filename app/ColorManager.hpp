#pragma once

#include <optional>
#include <string>

#include "platform/ui/Color.hpp"

namespace acm {

class AppContext;
class View;

// Theming operations every screen uses.
struct ColorManager {
  // In dark appearance, the colour with its brightness scaled by the factor
  // (0 when the product is not above 0); otherwise the colour itself.
  static Color darkModeAdjusted(const Color& color, double factor, bool dark);
  // "#rrggbb" of the components × 255, truncated.
  static std::optional<std::string> hexString(const Color& color);

  static void applyTheme(AppContext& app, View& view);
  static void applyThemeRecursively(AppContext& app, View& view);
  static void applyCardShadow(AppContext& app, View& view);
};

}  // namespace acm
