#pragma once

#include <string_view>

namespace acm {

// The calculators of the app family, by the short key that shared data
// (stored calculations, remotely configured video lists) is grouped by. The
// other members' keys are a deployment setting shared with the remote
// configuration; this app reads and writes only its own.
enum class AppKey {
  ac,  // factoring a quadratic by the AC method
};

constexpr std::string_view appKeyText(AppKey key) {
  switch (key) {
    case AppKey::ac: return "AC";
  }
  return {};
}

// The key of the running app.
inline constexpr AppKey kThisApp = AppKey::ac;

}  // namespace acm
