#include "shell/resource_table.h"

#include <utility>

namespace zentario::modules {

ResourceTable::Id ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Numbers are never reused while the program runs, so a stale number held
  // by the page can't reach a newer object.
  const Id id = next_id_++;
  resources_.emplace(id, std::move(resource));
  return id;
}

bool ResourceTable::close(Id id) {
  std::lock_guard lock(mutex_);
  return resources_.erase(id) > 0;
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return resources_.size();
}

std::shared_ptr<Resource> ResourceTable::find(Id id) const {
  std::lock_guard lock(mutex_);
  const auto found = resources_.find(id);
  return found == resources_.end() ? nullptr : found->second;
}

}  // namespace zentario::modules
