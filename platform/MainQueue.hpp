#pragma once

#include <chrono>
#include <functional>

namespace acm {

// The serial queue an app instance runs on, with delayed execution. All app
// code runs here, one task at a time, so it needs no locks.
class MainQueue {
 public:
  using Task = std::function<void()>;
  virtual ~MainQueue() = default;

  virtual void post(Task task) = 0;
  virtual void postAfter(std::chrono::milliseconds delay, Task task) = 0;
  // True while a task of this queue runs on the calling thread.
  virtual bool isCurrent() const = 0;
  // Runs after every task, on the queue: the app flushes what the task
  // changed.
  virtual void setAfterTask(Task hook) = 0;
};

}  // namespace acm
