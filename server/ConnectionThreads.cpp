/*
 * Runs httplib's connections on threads started on demand, with one mutex guarding the queue, the
 * thread list, the idle count and the stop flag. enqueue queues a connection and may start a
 * thread, and each thread loops in work taking connections until shutdown sets the flag and the
 * queue is empty.
 */
#include "server/ConnectionThreads.hpp"

#include <cassert>

namespace acm {

ConnectionThreads::ConnectionThreads(std::size_t limit) : limit_(limit) { assert(limit_ > 0); }

ConnectionThreads::~ConnectionThreads() { shutdown(); }

void ConnectionThreads::enqueue(std::function<void()> connection) {
  {
    std::lock_guard lock(mutex_);
    assert(!shuttingDown_);
    connections_.push_back(std::move(connection));
    // Queued connections already waiting count against the idle threads that
    // will take them.
    if (idle_ < connections_.size() && threads_.size() < limit_) {
      threads_.emplace_back([this] { work(); });
    }
  }
  wake_.notify_one();
}

void ConnectionThreads::shutdown() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
    threads.swap(threads_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads) thread.join();
}

std::size_t ConnectionThreads::threadCount() const {
  std::lock_guard lock(mutex_);
  return threads_.size();
}

void ConnectionThreads::work() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    wake_.wait(lock, [this] { return !connections_.empty() || shuttingDown_; });
    --idle_;
    // The wait ends with an empty queue only when shutdown has set the flag, so the thread ends
    // here; queued connections are taken before this.
    if (connections_.empty()) return;
    std::function<void()> connection = std::move(connections_.front());
    connections_.pop_front();
    lock.unlock();
    connection();
    lock.lock();
  }
}

}  // namespace acm
