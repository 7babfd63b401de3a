#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "app/AppCore.hpp"
#include "server/AppSession.hpp"

namespace asio {
class io_context;
}

namespace acm {

class StrandQueue;

// One app start for one page: its main queue on the shared pool, its world
// and its application object, seen by the server as an AppSession. Every
// change the app makes is flushed into a numbered batch: an event's batch
// goes back in the event's answer, the others (timers, completions) into a
// short ring the page's stream reads.
class AppInstance final : public AppSession {
 public:
  // Batches kept for a page that reconnects its stream.
  static constexpr size_t kRingSize = 64;

  AppInstance(asio::io_context& pool, AppEnvironment environment);
  ~AppInstance() override;

  std::string launch(const LaunchOptions& options) override;
  EventAnswer deliver(const std::string& eventJson, std::chrono::milliseconds timeout) override;
  std::string snapshot(std::chrono::milliseconds timeout) override;
  std::vector<std::string> batchesAfter(std::uint64_t afterV, std::chrono::milliseconds wait, bool& tooOld) override;
  void close() override;

 private:
  // Runs `work` on the main queue and waits for it, at most `timeout`.
  bool runOnQueue(std::function<void()> work, std::chrono::milliseconds timeout);
  EventAnswer dispatch(const nlohmann::json& event);
  void flushOutsideEvents();
  std::string encodeBatch(std::uint64_t v, const nlohmann::json* ack, Batch& batch) const;

  AppEnvironment environment_;
  std::shared_ptr<StrandQueue> queue_;
  std::unique_ptr<AppCore> core_;

  // Versions and the ring are read by HTTP threads.
  std::mutex mutex_;
  std::condition_variable batchArrived_;
  std::uint64_t version_ = 0;
  std::deque<std::pair<std::uint64_t, std::string>> ring_;
  std::uint64_t droppedUpTo_ = 0;
  bool closed_ = false;
};

// Makes the factory the server starts instances with.
AppSessionFactory appInstanceFactory(asio::io_context& pool, AppEnvironment environment);

}  // namespace acm
