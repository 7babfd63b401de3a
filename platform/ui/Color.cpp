/*
 * Converts colours between RGB and hue-saturation-brightness, and to and from the renderer's hex
 * text, with all components in 0…1.
 */
#include "platform/ui/Color.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace acm {

Color::HSB Color::hsb() const {
  const double maximum = std::max({red, green, blue});
  const double minimum = std::min({red, green, blue});
  const double delta = maximum - minimum;
  double hue = 0;
  if (delta > 0) {
    // Hue is found in sixths of the circle from the largest channel; pure blue (0,0,1) gives 0+4 =
    // 4, then 4/6 ≈ 0.667.
    if (maximum == red) hue = std::fmod((green - blue) / delta, 6.0);
    else if (maximum == green) hue = (blue - red) / delta + 2;
    else hue = (red - green) / delta + 4;
    hue /= 6;
    // Red with more blue than green gives a negative fmod; (1,0,0.5) yields -0.5/6 ≈ -0.083,
    // wrapped to 0.917.
    if (hue < 0) hue += 1;
  }
  const double saturation = maximum > 0 ? delta / maximum : 0;
  return {hue, saturation, maximum, alpha};
}

Color Color::fromHSB(const HSB& hsb) {
  const double h = std::fmod(hsb.hue, 1.0) * 6;
  const double c = hsb.brightness * hsb.saturation;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  const double m = hsb.brightness - c;
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(h)) {
    case 0: r = c, g = x; break;
    case 1: r = x, g = c; break;
    case 2: g = c, b = x; break;
    case 3: g = x, b = c; break;
    case 4: r = x, b = c; break;
    default: r = c, b = x; break;
  }
  return {r + m, g + m, b + m, hsb.alpha};
}

std::string Color::css() const {
  auto byte = [](double component) {
    return static_cast<unsigned>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
  };
  // "#rrggbbaa" is nine characters, plus the terminator.
  char text[10];
  std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", byte(red), byte(green), byte(blue), byte(alpha));
  return text;
}

std::optional<Color> Color::fromCss(const std::string& text) {
  unsigned r = 0, g = 0, b = 0, a = 255;
  // Fewer than three hex pairs is rejected; with only six digits alpha stays 255, fully opaque.
  if (std::sscanf(text.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) < 3) return std::nullopt;
  return Color{r / 255.0, g / 255.0, b / 255.0, a / 255.0};
}

}  // namespace acm
