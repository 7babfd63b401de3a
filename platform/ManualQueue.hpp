#pragma once

#include <chrono>
#include <deque>
#include <map>

#include "platform/MainQueue.hpp"

namespace acm {

// A main queue driven by hand, for tests: posted tasks run on runPending(),
// delayed tasks when advance() moves the manual clock past their time.
class ManualQueue final : public MainQueue {
 public:
  void post(Task task) override { pending_.push_back(std::move(task)); }
  void postAfter(std::chrono::milliseconds delay, Task task) override {
    timers_.emplace(now_ + delay, std::move(task));
  }
  bool isCurrent() const override { return running_; }
  void setAfterTask(Task hook) override { afterTask_ = std::move(hook); }

  // Runs posted tasks (and what they post) until none is left.
  void runPending() {
    while (!pending_.empty()) {
      Task task = std::move(pending_.front());
      pending_.pop_front();
      run(task);
    }
  }

  // Moves the clock forward, firing due timers in time order.
  void advance(std::chrono::milliseconds duration) {
    const auto end = now_ + duration;
    runPending();
    while (!timers_.empty() && timers_.begin()->first <= end) {
      auto due = timers_.begin();
      now_ = due->first;
      Task task = std::move(due->second);
      timers_.erase(due);
      run(task);
      runPending();
    }
    now_ = end;
  }

  std::chrono::milliseconds now() const { return now_; }

 private:
  void run(const Task& task) {
    const bool outer = running_;
    running_ = true;
    task();
    if (afterTask_) afterTask_();
    running_ = outer;
  }

  std::deque<Task> pending_;
  std::multimap<std::chrono::milliseconds, Task> timers_;
  std::chrono::milliseconds now_{0};
  bool running_ = false;
  Task afterTask_;
};

}  // namespace acm
