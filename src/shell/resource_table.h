// Host-side objects that pages refer to by number (images, menus, menu
// items), shared by the modules that make and use them. Thread-safe.
//
// A page cannot run the host out of memory through it: the table holds at
// most kMaxResources objects and kMaxResourceBytes of their data, and a new
// document starts without the objects that only its predecessor's numbers
// kept alive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "base/expected.h"

namespace zentario::shell {

class Resource {
 public:
  virtual ~Resource() = default;
  // The data the object holds, counted against the table's byte budget.
  virtual std::size_t bytes() const { return 0; }
  // Calls `visit` for each resource this one keeps alive (a menu's items, an
  // item's icon).
  virtual void visit_held(const std::function<void(const Resource&)>& visit) const { (void)visit; }
};

class ResourceTable {
 public:
  using Id = std::uint32_t;
  static constexpr std::size_t kMaxResources = 16384;
  static constexpr std::size_t kMaxResourceBytes = std::size_t{512} << 20;

  // Refused with a text the page can read when the table is full.
  Expected<Id> add(std::shared_ptr<Resource> resource);
  // The resource under `id` if it is of type T.
  template <typename T>
  std::shared_ptr<T> get(Id id) const {
    return std::dynamic_pointer_cast<T>(find(id));
  }
  // Counts `bytes` for the object under `id` from now on: an edit is about to
  // make it grow or has made it shrink. Refused with the same text as add(),
  // and nothing counted, when the table would hold more than its bound.
  Expected<void> resize(Id id, std::size_t bytes);
  // Releases the table's hold; returns false when nothing had that number.
  bool close(Id id);
  // Releases every object that nothing outside the table keeps alive,
  // directly or through other objects (a menu shown in the window, with its
  // items and their icons, stays): the numbers of a document that is gone.
  void release_unused();
  std::size_t size() const;
  std::size_t bytes() const;

 private:
  struct Entry {
    std::shared_ptr<Resource> resource;
    std::size_t bytes = 0;
  };
  std::shared_ptr<Resource> find(Id id) const;

  mutable std::mutex mutex_;
  std::map<Id, Entry> resources_;
  std::size_t bytes_ = 0;
  Id next_id_ = 1;
};

}  // namespace zentario::shell
