#pragma once

#include <asio/io_context.hpp>
#include <asio/strand.hpp>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/MainQueue.hpp"

namespace acm {

// A main queue on an Asio strand of a shared io_context: tasks of one app
// instance never run at the same time, tasks of different instances run on
// the pool's threads in parallel.
class StrandQueue final : public MainQueue, public std::enable_shared_from_this<StrandQueue> {
 public:
  static std::shared_ptr<StrandQueue> make(asio::io_context& context);

  void post(Task task) override;
  void postAfter(std::chrono::milliseconds delay, Task task) override;
  bool isCurrent() const override;
  void setAfterTask(Task hook) override;

  // Drops every task not yet started; later posts are ignored.
  void close();

 private:
  explicit StrandQueue(asio::io_context& context) : strand_(asio::make_strand(context)) {}
  void run(const Task& task);

  asio::strand<asio::io_context::executor_type> strand_;
  std::atomic<bool> closed_{false};
  Task afterTask_;
};

}  // namespace acm
