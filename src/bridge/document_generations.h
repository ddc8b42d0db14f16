// Which top-level document each web view shows: a count that goes up with
// every new main-frame document (a navigation or a reload, not a change
// within the document). Channels remember the count they were made in and
// reach the page only while it holds, so nothing a document registered
// outlives it. Thread-safe.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "host/web_view.h"

namespace zentario::bridge {

class DocumentGenerations {
 public:
  std::uint64_t current(const host::WebView& view) const;
  // The view shows a new document; returns its generation.
  std::uint64_t advance(const host::WebView& view);

 private:
  mutable std::mutex mutex_;
  std::map<const host::WebView*, std::uint64_t> generations_;
};

}  // namespace zentario::bridge
