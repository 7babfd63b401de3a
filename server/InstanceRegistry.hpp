#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/AppSession.hpp"

namespace acm {

// The running app instances by id, each with the device that launched it and
// how recently its page was in contact. An instance lives while its page is
// connected plus a grace period, and there is a cap on their number.
//
// Requests and streams work with an instance through a Use: while any Use of
// it exists the instance is in contact and is neither evicted nor given way
// for a new one; the moment the last Use ends, its grace period starts.
//
// Removal takes an instance out of the registry; closing its session is left
// to the caller, outside the registry's lock, since closing may wait for the
// app's queue.
class InstanceRegistry {
 public:
  using Clock = std::chrono::steady_clock;

  struct Instance {
    Instance(std::string id, std::string device, std::unique_ptr<AppSession> session)
        : id(std::move(id)), device(std::move(device)), session(std::move(session)) {}

    const std::string id;
    const std::string device;
    const std::unique_ptr<AppSession> session;
    std::atomic<bool> removed{false};

    // Guarded by the registry's mutex.
    Clock::time_point lastContact;
    int uses = 0;
    // Changed under the mutex; read without it by streams asking whether a
    // newer one replaced them.
    std::atomic<std::uint64_t> newestStream{0};
  };

  // Work with one instance; see the class comment.
  class Use {
   public:
    Use(Use&& other) noexcept;
    Use& operator=(Use&&) = delete;
    ~Use();

    Instance& instance() const { return *instance_; }
    AppSession& session() const { return *instance_->session; }
    // For a stream: the instance was removed, or a newer stream of it opened
    // (a page has one stream; the older one is a reconnect's leftover).
    bool superseded() const;

   private:
    friend class InstanceRegistry;
    Use(InstanceRegistry* registry, std::shared_ptr<Instance> instance, std::uint64_t stream)
        : registry_(registry), instance_(std::move(instance)), stream_(stream) {}

    InstanceRegistry* registry_;
    std::shared_ptr<Instance> instance_;
    std::uint64_t stream_;  // 0 for a request
  };

  // Room held for an instance being launched, so launches that run at the
  // same time cannot together exceed the cap. Given back unless filled.
  class Slot {
   public:
    Slot(Slot&& other) noexcept : registry_(std::exchange(other.registry_, nullptr)) {}
    Slot& operator=(Slot&&) = delete;
    ~Slot();

   private:
    friend class InstanceRegistry;
    explicit Slot(InstanceRegistry* registry) : registry_(registry) {}
    InstanceRegistry* registry_;
  };

  struct Reservation {
    std::optional<Slot> slot;  // nothing: full, and every instance is in contact
    std::shared_ptr<Instance> evicted;  // made room; the caller closes it
  };

  explicit InstanceRegistry(std::size_t capacity, std::function<Clock::time_point()> now = Clock::now);
  InstanceRegistry(const InstanceRegistry&) = delete;
  InstanceRegistry& operator=(const InstanceRegistry&) = delete;
  ~InstanceRegistry();

  // A slot for one more instance; when the registry is full, the instance
  // with the oldest contact that nothing is using gives way.
  Reservation reserve();
  void add(Slot slot, std::shared_ptr<Instance> instance);

  // The instance, if it exists and belongs to the device; anything else is
  // indistinguishable from an unknown id.
  std::optional<Use> use(std::string_view id, std::string_view device);
  std::optional<Use> openStream(std::string_view id, std::string_view device);

  // Instances unused for longer than `grace`.
  std::vector<std::shared_ptr<Instance>> evictIdle(std::chrono::nanoseconds grace);
  std::shared_ptr<Instance> remove(std::string_view id);
  std::vector<std::shared_ptr<Instance>> removeAll();

  std::size_t size() const;

 private:
  std::optional<Use> acquire(std::string_view id, std::string_view device, bool stream);
  void release(Instance& instance);
  std::shared_ptr<Instance> takeLocked(const std::string& id);

  const std::size_t capacity_;
  const std::function<Clock::time_point()> now_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Instance>> instances_;
  std::size_t reserved_ = 0;
  std::size_t uses_ = 0;
};

}  // namespace acm
