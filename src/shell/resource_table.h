// Host-side objects that pages refer to by number (images, menus, menu
// items), shared by the modules that make and use them. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace zentario::modules {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Id = std::uint32_t;

  Id add(std::shared_ptr<Resource> resource);
  // The resource under `id` if it is of type T.
  template <typename T>
  std::shared_ptr<T> get(Id id) const {
    return std::dynamic_pointer_cast<T>(find(id));
  }
  // Releases the table's hold; returns false when nothing had that number.
  bool close(Id id);
  std::size_t size() const;

 private:
  std::shared_ptr<Resource> find(Id id) const;

  mutable std::mutex mutex_;
  std::map<Id, std::shared_ptr<Resource>> resources_;
  Id next_id_ = 1;
};

}  // namespace zentario::modules
