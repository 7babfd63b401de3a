#include "platform/StrandQueue.hpp"

#include <asio/post.hpp>
#include <asio/steady_timer.hpp>

namespace acm {
namespace {
thread_local const StrandQueue* runningQueue = nullptr;
}

std::shared_ptr<StrandQueue> StrandQueue::make(asio::io_context& context) {
  return std::shared_ptr<StrandQueue>(new StrandQueue(context));
}

void StrandQueue::run(const Task& task) {
  if (closed_) return;
  const StrandQueue* outer = runningQueue;
  runningQueue = this;
  task();
  if (afterTask_ && !closed_) afterTask_();
  runningQueue = outer;
}

void StrandQueue::post(Task task) {
  if (closed_) return;
  // The queue is kept alive by its pending tasks, so an instance that goes
  // away mid-flight never leaves a task pointing at freed memory.
  asio::post(strand_, [self = shared_from_this(), task = std::move(task)] { self->run(task); });
}

void StrandQueue::postAfter(std::chrono::milliseconds delay, Task task) {
  if (closed_) return;
  auto timer = std::make_shared<asio::steady_timer>(strand_, delay);
  timer->async_wait([self = shared_from_this(), timer, task = std::move(task)](const std::error_code& error) {
    if (!error) self->run(task);
  });
}

bool StrandQueue::isCurrent() const { return runningQueue == this; }

void StrandQueue::setAfterTask(Task hook) { afterTask_ = std::move(hook); }

void StrandQueue::close() { closed_ = true; }

}  // namespace acm
