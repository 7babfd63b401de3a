#pragma once

namespace acm {

// Registers every screen class the layouts name, so that scenes can be
// instantiated by identifier. Call once at start.
void registerScreens();

}  // namespace acm
