#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace acm {

// The HTTP server's connection threads. An event stream occupies its
// connection's thread for as long as the page is open, so a fixed pool the
// size of the usual request load would be used up by a handful of open
// pages. This pool starts empty and adds a thread whenever a connection
// arrives and none is idle, up to `limit`; past that, connections wait for a
// thread. Threads stay once started: the peak is bounded, and an idle thread
// costs little.
class ConnectionThreads final : public httplib::TaskQueue {
 public:
  explicit ConnectionThreads(std::size_t limit);
  ConnectionThreads(const ConnectionThreads&) = delete;
  ConnectionThreads& operator=(const ConnectionThreads&) = delete;
  ~ConnectionThreads() override;

  void enqueue(std::function<void()> connection) override;
  // Runs what is queued, then joins every thread.
  void shutdown() override;

  std::size_t threadCount() const;

 private:
  void work();

  const std::size_t limit_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> connections_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool shuttingDown_ = false;
};

}  // namespace acm
