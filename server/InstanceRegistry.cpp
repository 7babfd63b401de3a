/*
 * Keeps instances in a map under one mutex and counts each instance's live Uses and the slots
 * reserved for launches. reserve holds room and add fills it. use and openStream hand out Uses
 * whose destructors call release. Removal marks an instance removed and returns it for the caller
 * to close.
 */
#include "server/InstanceRegistry.hpp"

#include <cassert>

namespace acm {

// The moved-from Use is left with a null instance_, so only one of the two destructors releases.
InstanceRegistry::Use::Use(Use&& other) noexcept
    : registry_(other.registry_), instance_(std::move(other.instance_)), stream_(other.stream_) {}

InstanceRegistry::Use::~Use() {
  if (instance_) registry_->release(*instance_);
}

bool InstanceRegistry::Use::superseded() const {
  // A request's Use has stream_ 0 and is superseded only by removal; a stream numbered 3 is
  // superseded once a later openStream raises newestStream to 4.
  return instance_->removed || (stream_ != 0 && stream_ != instance_->newestStream);
}

// A slot that was moved away or handed to add has a null registry_ and gives nothing back; any
// other slot returns its room.
InstanceRegistry::Slot::~Slot() {
  if (!registry_) return;
  std::lock_guard lock(registry_->mutex_);
  --registry_->reserved_;
}

InstanceRegistry::InstanceRegistry(std::size_t capacity, std::function<Clock::time_point()> now)
    : capacity_(capacity), now_(std::move(now)) {
  assert(capacity_ > 0);
}

InstanceRegistry::~InstanceRegistry() {
  // Every request and stream ends before the server lets go of its registry.
  assert(uses_ == 0 && reserved_ == 0);
}

InstanceRegistry::Reservation InstanceRegistry::reserve() {
  std::lock_guard lock(mutex_);
  Reservation reservation;
  // Reserved slots count as taken: with capacity 2, one instance and one pending launch make the
  // registry full.
  if (instances_.size() + reserved_ >= capacity_) {
    const Instance* oldest = nullptr;
    for (const auto& [id, instance] : instances_) {
      if (instance->uses == 0 && (!oldest || instance->lastContact < oldest->lastContact)) oldest = instance.get();
    }
    if (!oldest) return reservation;
    // The evicted instance's room passes straight to the new slot, so the total stays at capacity.
    reservation.evicted = takeLocked(oldest->id);
  }
  ++reserved_;
  reservation.slot.emplace(Slot(this));
  return reservation;
}

void InstanceRegistry::add(Slot slot, std::shared_ptr<Instance> instance) {
  assert(slot.registry_ == this);
  // Clearing registry_ first keeps the slot's destructor from decrementing reserved_ a second
  // time.
  slot.registry_ = nullptr;
  std::lock_guard lock(mutex_);
  --reserved_;
  instance->lastContact = now_();
  std::string id = instance->id;
  bool inserted = instances_.emplace(std::move(id), std::move(instance)).second;
  assert(inserted);
  (void)inserted;
}

std::optional<InstanceRegistry::Use> InstanceRegistry::use(std::string_view id, std::string_view device) {
  return acquire(id, device, false);
}

std::optional<InstanceRegistry::Use> InstanceRegistry::openStream(std::string_view id, std::string_view device) {
  return acquire(id, device, true);
}

std::optional<InstanceRegistry::Use> InstanceRegistry::acquire(std::string_view id, std::string_view device,
                                                               bool stream) {
  std::lock_guard lock(mutex_);
  auto found = instances_.find(std::string(id));
  if (found == instances_.end() || found->second->device != device) return std::nullopt;
  Instance& instance = *found->second;
  ++instance.uses;
  ++uses_;
  instance.lastContact = now_();
  // Each stream gets the next number, which makes every earlier stream of the instance superseded.
  std::uint64_t streamNumber = stream ? ++instance.newestStream : 0;
  return Use(this, found->second, streamNumber);
}

void InstanceRegistry::release(Instance& instance) {
  std::lock_guard lock(mutex_);
  assert(instance.uses > 0);
  --instance.uses;
  --uses_;
  // Contact is stamped on release too, so the grace period counts from when the last Use ended.
  instance.lastContact = now_();
}

std::vector<std::shared_ptr<InstanceRegistry::Instance>> InstanceRegistry::evictIdle(std::chrono::nanoseconds grace) {
  std::lock_guard lock(mutex_);
  Clock::time_point now = now_();
  std::vector<std::string> idle;
  for (const auto& [id, instance] : instances_) {
    // Ids are collected first because takeLocked erases from the map, which would invalidate this
    // loop's iterators.
    if (instance->uses == 0 && now - instance->lastContact > grace) idle.push_back(id);
  }
  std::vector<std::shared_ptr<Instance>> evicted;
  for (const std::string& id : idle) evicted.push_back(takeLocked(id));
  return evicted;
}

std::shared_ptr<InstanceRegistry::Instance> InstanceRegistry::remove(std::string_view id) {
  std::lock_guard lock(mutex_);
  return takeLocked(std::string(id));
}

std::vector<std::shared_ptr<InstanceRegistry::Instance>> InstanceRegistry::removeAll() {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<Instance>> all;
  for (auto& [id, instance] : instances_) {
    instance->removed = true;
    all.push_back(std::move(instance));
  }
  instances_.clear();
  return all;
}

std::size_t InstanceRegistry::size() const {
  std::lock_guard lock(mutex_);
  return instances_.size();
}

std::shared_ptr<InstanceRegistry::Instance> InstanceRegistry::takeLocked(const std::string& id) {
  auto found = instances_.find(id);
  if (found == instances_.end()) return nullptr;
  std::shared_ptr<Instance> instance = std::move(found->second);
  instances_.erase(found);
  instance->removed = true;
  return instance;
}

}  // namespace acm
