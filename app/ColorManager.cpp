/*
 * Applies the palette to views. It sets a tag-based background with light button text, and a grey
 * shadow in light appearance. It also walks view trees recursively, choosing what to style by each
 * child's exact class, and adds a card shadow whose last two values change with the appearance.
 */
#include "app/ColorManager.hpp"

#include <cstdio>
#include <typeinfo>

#include "app/AppContext.hpp"
#include "platform/ui/Widgets.hpp"

namespace acm {

Color ColorManager::darkModeAdjusted(const Color& color, double factor, bool dark) {
  if (!dark) return color;
  auto hsb = color.hsb();
  // With a factor of 0.7, brightness 0.5 becomes 0.35, and any product at or below 0 is set to 0.
  const double brightness = hsb.brightness * factor;
  hsb.brightness = brightness > 0 ? brightness : 0;
  return Color::fromHSB(hsb);
}

std::optional<std::string> ColorManager::hexString(const Color& color) {
  const int r = static_cast<int>(color.red * 255);
  const int g = static_cast<int>(color.green * 255);
  const int b = static_cast<int>(color.blue * 255);
  char text[16];
  std::snprintf(text, sizeof text, "#%06x", (r << 16) | (g << 8) | b);
  return std::string(text);
}

void ColorManager::applyTheme(AppContext& app, View& view) {
  auto& colors = app.colors();
  const int tag = view.tag();
  if (auto background = colors.forTag(tag)) view.setBackgroundColor(*background);
  // Views with tag 200 get partial opacity: 0.3 in dark appearance and 0.5 in light.
  if (tag == 200) view.setAlpha(app.isDark() ? 0.3 : 0.5);

  if (auto* button = dynamic_cast<Button*>(&view)) {
    button->setTitleColor(colors.lightText());
    button->setTintColor(colors.lightText());
  }
  if (!app.isDark()) {
    view.setClipsToBounds(false);
    view.setShadow(Shadow{colors.shadowGray(), 0.7, 0, 1, 1});
  }
}

void ColorManager::applyThemeRecursively(AppContext& app, View& view) {
  for (const auto& child : view.subviews()) {
    // The exact class decides, as subclasses of these kinds style themselves.
    const std::type_info& type = typeid(*child);
    if (type == typeid(View)) {
      // Plain views without children are themed, while plain containers are walked into instead of
      // being themed themselves.
      if (child->subviews().empty()) applyTheme(app, *child);
      else applyThemeRecursively(app, *child);
    } else if (type == typeid(StackView)) {
      applyThemeRecursively(app, *child);
    } else if (type == typeid(Button) || type == typeid(ImageView)) {
      applyTheme(app, *child);
    } else if (type == typeid(TextField)) {
      // Text fields get only the background colour.
      child->setBackgroundColor(app.colors().background());
    }
  }
}

void ColorManager::applyCardShadow(AppContext& app, View& view) {
  const bool dark = app.isDark();
  view.setClipsToBounds(false);
  view.setShadow(Shadow{app.colors().shadowLabel(), 0.5, 0, dark ? 0.0 : 1.5, dark ? 1.0 : 2.0});
}

}  // namespace acm
