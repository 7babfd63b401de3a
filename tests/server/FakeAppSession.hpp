#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/AppSession.hpp"

namespace acm::servertest {

// What one fake app instance was told and what it will answer. The test
// keeps it after the server has dropped the session, to look at what the
// session saw.
class FakeAppState {
 public:
  void answerEventsWith(EventAnswer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  // A batch made outside events, as a timer or completion would make it.
  void publish(std::uint64_t v, std::string batchJson) {
    {
      std::lock_guard lock(mutex_);
      batches_.emplace_back(v, std::move(batchJson));
    }
    changed_.notify_all();
  }

  // The ring no longer holds batches up to and including `v`.
  void forgetThrough(std::uint64_t v) {
    std::lock_guard lock(mutex_);
    forgotten_ = v;
    while (!batches_.empty() && batches_.front().first <= v) batches_.pop_front();
  }

  // Makes the next launch fail, as an app whose screens cannot be built.
  void failLaunch() {
    std::lock_guard lock(mutex_);
    failsLaunch_ = true;
  }

  std::optional<LaunchOptions> launchedWith() const {
    std::lock_guard lock(mutex_);
    return launchedWith_;
  }
  std::vector<std::string> delivered() const {
    std::lock_guard lock(mutex_);
    return delivered_;
  }
  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  // Makes batchesAfter sleep through close(), as an app whose queue cannot
  // wake its waiters would.
  void sleepThroughClose() {
    std::lock_guard lock(mutex_);
    sleepsThroughClose_ = true;
  }

  // Waits, at most `limit`, until some stream is waiting for batches; true
  // when one is.
  bool awaitStreamWaiting(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return streamsWaiting_ > 0; });
  }

  // Waits, at most `limit`, until the server closed the session.
  bool awaitClosed(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [this] { return closed_; });
  }

 private:
  friend class FakeAppSession;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<LaunchOptions> launchedWith_;
  std::vector<std::string> delivered_;
  EventAnswer answer_{EventAnswer::Status::ok, R"({"v":1,"ack":0,"ops":[],"calls":[]})"};
  std::deque<std::pair<std::uint64_t, std::string>> batches_;
  std::uint64_t forgotten_ = 0;
  int streamsWaiting_ = 0;
  bool closed_ = false;
  bool sleepsThroughClose_ = false;
  bool failsLaunch_ = false;
};

class FakeAppSession final : public AppSession {
 public:
  static constexpr const char* launchAnswer = R"({"v":1,"snapshot":{"id":"window","k":"window"}})";
  static constexpr const char* snapshotAnswer = R"({"v":7,"snapshot":{"id":"window","k":"window"}})";

  explicit FakeAppSession(std::shared_ptr<FakeAppState> state) : state_(std::move(state)) {}

  std::string launch(const LaunchOptions& options) override {
    std::lock_guard lock(state_->mutex_);
    state_->launchedWith_ = options;
    return state_->failsLaunch_ ? std::string() : launchAnswer;
  }

  EventAnswer deliver(const std::string& eventJson, std::chrono::milliseconds) override {
    std::lock_guard lock(state_->mutex_);
    state_->delivered_.push_back(eventJson);
    return state_->answer_;
  }

  std::string snapshot(std::chrono::milliseconds) override { return snapshotAnswer; }

  std::vector<std::string> batchesAfter(std::uint64_t afterV, std::chrono::milliseconds wait, bool& tooOld) override {
    std::unique_lock lock(state_->mutex_);
    tooOld = afterV < state_->forgotten_;
    if (tooOld) return {};
    auto newer = [&] { return !state_->batches_.empty() && state_->batches_.back().first > afterV; };
    ++state_->streamsWaiting_;
    state_->changed_.notify_all();
    state_->changed_.wait_for(lock, wait,
                              [&] { return newer() || (state_->closed_ && !state_->sleepsThroughClose_); });
    --state_->streamsWaiting_;
    std::vector<std::string> found;
    for (const auto& [v, batch] : state_->batches_) {
      if (v > afterV) found.push_back(batch);
    }
    return found;
  }

  void close() override {
    {
      std::lock_guard lock(state_->mutex_);
      state_->closed_ = true;
    }
    state_->changed_.notify_all();
  }

 private:
  std::shared_ptr<FakeAppState> state_;
};

// The factory side: makes fake sessions and keeps each one's state, in the
// order they were made.
class FakeApp {
 public:
  AppSessionFactory factory() {
    return [this]() -> std::unique_ptr<AppSession> {
      auto state = std::make_shared<FakeAppState>();
      std::lock_guard lock(mutex_);
      if (std::exchange(failNext_, false)) state->failLaunch();
      made_.push_back(state);
      return std::make_unique<FakeAppSession>(state);
    };
  }

  std::size_t count() const {
    std::lock_guard lock(mutex_);
    return made_.size();
  }

  // The next session made cannot start its app.
  void failNextLaunch() {
    std::lock_guard lock(mutex_);
    failNext_ = true;
  }

  FakeAppState& instance(std::size_t i) {
    std::lock_guard lock(mutex_);
    return *made_.at(i);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<FakeAppState>> made_;
  bool failNext_ = false;
};

}  // namespace acm::servertest
