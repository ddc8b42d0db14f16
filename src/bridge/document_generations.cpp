/*
 * Keeps a counter for each view under a mutex, keyed by the view's address.
 */
#include "bridge/document_generations.h"

namespace zentario::bridge {

std::uint64_t DocumentGenerations::current(const host::WebView& view) const {
  std::lock_guard lock(mutex_);
  const auto found = generations_.find(&view);
  // A view never advanced reads 0; its first advance returns 1.
  return found == generations_.end() ? 0 : found->second;
}

std::uint64_t DocumentGenerations::advance(const host::WebView& view) {
  std::lock_guard lock(mutex_);
  return ++generations_[&view];
}

}  // namespace zentario::bridge
