#pragma once

#include "platform/ui/Color.hpp"

namespace acm {

// The platform's semantic colours in the light and the dark appearance.
struct SystemColors {
  static Color gray(bool) { return Color::hex(0x8E8E93); }
  static Color gray4(bool dark) { return dark ? Color::hex(0x3A3A3C) : Color::hex(0xD1D1D6); }
  static Color label(bool dark) { return dark ? Color::white(1) : Color::white(0); }
  static Color background(bool dark) { return dark ? Color::white(0) : Color::white(1); }
  static Color tertiaryGroupedBackground(bool dark) { return dark ? Color::hex(0x2C2C2E) : Color::hex(0xF2F2F7); }
  static Color orange(bool dark) { return dark ? Color::hex(0xFF9F0A) : Color::hex(0xFF9500); }
  static Color red(bool dark) { return dark ? Color::hex(0xFF453A) : Color::hex(0xFF3B30); }
  static Color clear() { return Color{0, 0, 0, 0}; }
  // The navigation kit's lightest blue-grey.
  static Color kitBlueGreyLightest() { return Color::hex(0xECEFF1); }
};

}  // namespace acm
