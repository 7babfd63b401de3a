#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace acm {

// An sRGB colour with opacity, components 0…1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  bool operator==(const Color&) const = default;

  static Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color white(double w, double a = 1) { return {w, w, w, a}; }
  static Color hex(std::uint32_t rrggbb, double a = 1) {
    return {((rrggbb >> 16) & 0xff) / 255.0, ((rrggbb >> 8) & 0xff) / 255.0, (rrggbb & 0xff) / 255.0, a};
  }
  Color withAlpha(double a) const { return {red, green, blue, a}; }

  // Hue, saturation, brightness (all 0…1) and back.
  struct HSB {
    double hue, saturation, brightness, alpha;
  };
  HSB hsb() const;
  static Color fromHSB(const HSB& hsb);

  // "#rrggbbaa", as the renderer takes colours, and back ("#rrggbb" too).
  std::string css() const;
  static std::optional<Color> fromCss(const std::string& text);
};

}  // namespace acm
