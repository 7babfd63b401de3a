/*
 * Adds the four screen classes to ScreenRegistry, each under its class name, so that layout scenes
 * can create a screen from that identifier.
 */
#include "screens/Screens.hpp"

#include "app/ScreenRegistry.hpp"
#include "screens/CalculateViewController.hpp"
#include "screens/LeftViewController.hpp"
#include "screens/SolutionViewController.hpp"

namespace acm {

void registerScreens() {
  ScreenRegistry::add<CalculateViewController>("CalculateViewController");
  ScreenRegistry::add<SolutionViewController>("SolutionViewController");
  ScreenRegistry::add<LeftViewController>("LeftViewController");
  ScreenRegistry::add<HistoryTableViewController>("HistoryTableViewController");
}

}  // namespace acm
