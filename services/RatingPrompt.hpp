#pragma once

namespace acm {

class AppContext;
class ViewController;

// The in-app rating prompt, driven by a persistent countdown. The input
// screen asks at every appearance; the countdown and the prompt itself come
// with the rating screen, until then the question is answered with no.
struct RatingPrompt {
  static void considerShowing(AppContext&, ViewController&) {}
};

}  // namespace acm
