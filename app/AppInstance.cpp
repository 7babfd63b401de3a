/*
 * Runs an AppCore on a strand of the shared pool for one page and answers the server's calls from
 * HTTP threads. Each call posts its work to the strand and waits for it, with a timeout. After
 * every strand task, changes made outside an event are flushed, numbered and kept in a ring of
 * kRingSize batches, which batchesAfter serves to the page's stream. An event's own changes go
 * back in its answer instead. mutex_ guards the version, the ring and the closed flag, which both
 * the strand and HTTP threads touch.
 */
#include "app/AppInstance.hpp"

#include <future>
#include <iostream>

#include "platform/StrandQueue.hpp"

namespace acm {
namespace {

std::string errorBody(const char* reason) { return nlohmann::json{{"error", reason}}.dump(); }

}  // namespace

AppInstance::AppInstance(asio::io_context& pool, AppEnvironment environment)
    : environment_(std::move(environment)), queue_(StrandQueue::make(pool)) {
  // This runs after each task on the queue, so timer and completion changes reach the ring without
  // waiting for an event.
  queue_->setAfterTask([this] { flushOutsideEvents(); });
}

AppInstance::~AppInstance() { close(); }

bool AppInstance::runOnQueue(std::function<void()> work, std::chrono::milliseconds timeout) {
  // The task holds the promise as well, so a task that finishes after the caller stopped waiting
  // still sets a live promise.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  queue_->post([work = std::move(work), done] {
    work();
    done->set_value();
  });
  // A timeout returns false but does not cancel the work, which may still run later.
  return finished.wait_for(timeout) == std::future_status::ready;
}

std::string AppInstance::launch(const LaunchOptions& options) {
  std::string answer;
  const bool ran = runOnQueue(
      [&, options] {
        core_ = std::make_unique<AppCore>(*queue_, environment_);
        nlohmann::json tree;
        try {
          tree = core_->launch(DeviceTraits{options.device, options.language, options.dark,
                                                         options.idiom, static_cast<double>(options.viewportWidth),
                                                         static_cast<double>(options.viewportHeight)});
        } catch (const std::exception& error) {
          // A screen that cannot be built is a packaging error: this page
          // gets no app, and the log says why.
          std::cerr << "acmethod: launch failed: " << error.what() << '\n';
          core_.reset();
          // core_ stays null, so later deliveries answer unknownInstance, and the empty answer
          // tells the caller that launch failed.
          return;
        }
        std::lock_guard lock(mutex_);
        // The replace handler turns invalid UTF-8 into replacement characters instead of throwing.
        answer = nlohmann::json{{"v", version_}, {"snapshot", std::move(tree)}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
      },
      std::chrono::seconds(10));
  // A timeout and a failed launch both give an empty string.
  return ran ? answer : std::string();
}

void AppInstance::flushOutsideEvents() {
  // Nothing is flushed inside an event, because those changes belong to that event's answer.
  if (!core_ || !core_->isLaunched() || core_->isInEvent()) return;
  Batch batch = core_->flush();
  if (batch.empty()) return;
  std::lock_guard lock(mutex_);
  // Each ring batch takes the next version: if the current version is 5, the new batch gets 6.
  const std::uint64_t v = ++version_;
  ring_.emplace_back(v, encodeBatch(v, nullptr, batch));
  // The oldest batches are trimmed. With 64 kept and a 65th arriving, if the oldest is 10, it is
  // dropped and droppedUpTo_ becomes 10, so a reader asking after 9 is told it is too old.
  while (ring_.size() > kRingSize) {
    droppedUpTo_ = ring_.front().first;
    ring_.pop_front();
  }
  batchArrived_.notify_all();
}

std::string AppInstance::encodeBatch(std::uint64_t v, const nlohmann::json* ack, Batch& batch) const {
  nlohmann::json body = {{"v", v}};
  if (ack) body["ack"] = *ack;
  body["ops"] = std::move(batch.ops);
  body["calls"] = std::move(batch.calls);
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

EventAnswer AppInstance::deliver(const std::string& eventJson, std::chrono::milliseconds timeout) {
  auto event = nlohmann::json::parse(eventJson, nullptr, false);
  if (event.is_discarded() || !event.is_object() || !event.contains("ev") || !event["ev"].is_string()) {
    return {EventAnswer::Status::badEvent, errorBody("badEvent")};
  }
  {
    std::lock_guard lock(mutex_);
    if (closed_) return {EventAnswer::Status::gone, errorBody("unknownInstance")};
  }
  // dispatch overwrites this default on the queue. It is shared so that a task running after a
  // timeout writes into memory that still exists.
  auto answer = std::make_shared<EventAnswer>(EventAnswer{EventAnswer::Status::timeout, errorBody("timeout")});
  if (!runOnQueue([this, event = std::move(event), answer] { *answer = dispatch(event); }, timeout)) {
    return {EventAnswer::Status::timeout, errorBody("timeout")};
  }
  return *answer;
}

EventAnswer AppInstance::dispatch(const nlohmann::json& event) {
  if (!core_ || !core_->isLaunched()) return {EventAnswer::Status::gone, errorBody("unknownInstance")};
  // Changes made by timers before this event belong to the stream, not to
  // this event's answer.
  flushOutsideEvents();
  const AppCore::Status status = core_->dispatch(event);
  // The batch is flushed even when the event fails, so that the failed event's changes are not
  // picked up later as stream batches.
  Batch batch = core_->flush();
  if (status == AppCore::Status::unknownWidget) return {EventAnswer::Status::unknownWidget, errorBody("unknownWidget")};
  if (status == AppCore::Status::malformed) return {EventAnswer::Status::badEvent, errorBody("badEvent")};

  std::lock_guard lock(mutex_);
  // The version moves only when the event changed something, so an empty answer repeats the
  // current version.
  if (!batch.empty()) ++version_;
  // The event's seq, if it has one, is echoed as ack; otherwise ack is null.
  const nlohmann::json ack = event.contains("seq") ? event["seq"] : nlohmann::json();
  return {EventAnswer::Status::ok, encodeBatch(version_, &ack, batch)};
}

std::string AppInstance::snapshot(std::chrono::milliseconds timeout) {
  std::string answer = errorBody("timeout");
  runOnQueue(
      [this, &answer] {
        if (!core_ || !core_->isLaunched()) return;
        flushOutsideEvents();
        nlohmann::json tree = core_->snapshot();
        std::lock_guard lock(mutex_);
        answer = nlohmann::json{{"v", version_}, {"snapshot", std::move(tree)}}.dump();
      },
      timeout);
  return answer;
}

std::vector<std::string> AppInstance::batchesAfter(std::uint64_t afterV, std::chrono::milliseconds wait,
                                                   bool& tooOld) {
  std::unique_lock lock(mutex_);
  tooOld = false;
  auto newer = [&] { return closed_ || (!ring_.empty() && ring_.back().first > afterV); };
  // Waits at most `wait` for a newer ring batch or a close, and the predicate re-checks after
  // every wakeup.
  if (!newer()) batchArrived_.wait_for(lock, wait, newer);
  std::vector<std::string> batches;
  // Event answers never enter the ring, so its numbers have gaps by
  // design; only a batch pushed out of the ring is one the page can miss.
  if (afterV < droppedUpTo_) {
    tooOld = true;
    return batches;
  }
  // Returns everything newer than afterV, oldest first.
  for (const auto& [v, text] : ring_) {
    if (v > afterV) batches.push_back(text);
  }
  return batches;
}

void AppInstance::close() {
  {
    std::lock_guard lock(mutex_);
    // A second close, including the destructor's call after an explicit close, returns at once.
    if (closed_) return;
    closed_ = true;
    batchArrived_.notify_all();
  }
  // The app is taken down on its own queue, after whatever runs there now.
  runOnQueue(
      [this] { core_.reset(); },
      std::chrono::seconds(5));
  queue_->close();
}

AppSessionFactory appInstanceFactory(asio::io_context& pool, AppEnvironment environment) {
  // The pool is captured by reference, so it must outlive the factory; each instance gets its own
  // copy of the environment.
  return [&pool, environment] { return std::make_unique<AppInstance>(pool, environment); };
}

}  // namespace acm
