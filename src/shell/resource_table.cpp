/*
 * Keeps the table's counts under one mutex: add and resize check both bounds before changing
 * anything, and close and release_unused subtract each removed entry's counted bytes, so bytes_ is
 * the sum of the entries' bytes. Numbers come from a counter that only goes up.
 */
#include "shell/resource_table.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zentario::shell {
namespace {

Error over_byte_bound() {
  return make_error("open images and menus would hold more than " +
                    std::to_string(ResourceTable::kMaxResourceBytes >> 20) +
                    " MiB; close some first");
}

}  // namespace

Expected<ResourceTable::Id> ResourceTable::add(std::shared_ptr<Resource> resource) {
  // bytes() runs before the lock is taken, so the resource's own code never runs under the table's
  // mutex.
  const std::size_t size = resource->bytes();
  std::lock_guard lock(mutex_);
  if (resources_.size() >= kMaxResources) {
    return make_error("too many images and menus are open (" + std::to_string(kMaxResources) +
                      "); close some first");
  }
  // Subtracting from the bound keeps size plus bytes_ from overflowing, since bytes_ never exceeds
  // kMaxResourceBytes.
  if (size > kMaxResourceBytes - bytes_) return over_byte_bound();
  // Numbers are never reused while the program runs, so a stale number held
  // by the page can't reach a newer object.
  const Id id = next_id_++;
  resources_.emplace(id, Entry{std::move(resource), size});
  bytes_ += size;
  return id;
}

Expected<void> ResourceTable::resize(Id id, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  const auto found = resources_.find(id);
  // An unknown number is accepted and nothing is counted.
  if (found == resources_.end()) return {};
  // Example: bytes_ at 100 MiB with this entry at 10 MiB leaves others at 90 MiB, so the entry may
  // grow to 422 MiB.
  const std::size_t others = bytes_ - found->second.bytes;
  if (bytes > kMaxResourceBytes - others) return over_byte_bound();
  bytes_ = others + bytes;
  found->second.bytes = bytes;
  return {};
}

bool ResourceTable::close(Id id) {
  std::lock_guard lock(mutex_);
  const auto found = resources_.find(id);
  if (found == resources_.end()) return false;
  bytes_ -= found->second.bytes;
  resources_.erase(found);
  return true;
}

void ResourceTable::release_unused() {
  std::lock_guard lock(mutex_);
  // Mark and sweep: an object is held from outside when it has more owners
  // than the table and the objects in it; what those reach stays too.
  std::unordered_map<const Resource*, long> held_inside;
  for (const auto& [id, entry] : resources_) {
    entry.resource->visit_held([&](const Resource& held) { ++held_inside[&held]; });
  }
  std::unordered_set<const Resource*> live;
  std::vector<const Resource*> pending;
  for (const auto& [id, entry] : resources_) {
    const Resource* resource = entry.resource.get();
    // The table's own pointer is one owner. An item with use_count 3 that two menus in the table
    // report is not held from outside: 3 - 1 = 2, not above 2. operator[] gives 0 for objects
    // nothing in the table reports.
    if (entry.resource.use_count() - 1 > held_inside[resource]) pending.push_back(resource);
  }
  while (!pending.empty()) {
    const Resource* resource = pending.back();
    pending.pop_back();
    // An object already marked live is not walked again, which ends cycles.
    if (!live.insert(resource).second) continue;
    resource->visit_held([&](const Resource& held) { pending.push_back(&held); });
  }
  std::erase_if(resources_, [&](const auto& item) {
    if (live.contains(item.second.resource.get())) return false;
    bytes_ -= item.second.bytes;
    return true;
  });
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return resources_.size();
}

std::size_t ResourceTable::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

std::shared_ptr<Resource> ResourceTable::find(Id id) const {
  std::lock_guard lock(mutex_);
  const auto found = resources_.find(id);
  return found == resources_.end() ? nullptr : found->second.resource;
}

}  // namespace zentario::shell
