// Out of memory on demand: while a limit is set, every allocation through
// operator new larger than it throws std::bad_alloc, on any thread, as on a
// machine whose memory has run out. Only a test program that links
// allocation_limit.cpp gets this operator new.
#pragma once

#include <cstddef>

namespace zentario::testing {

class AllocationLimit {
 public:
  explicit AllocationLimit(std::size_t largest_bytes);
  ~AllocationLimit();
  AllocationLimit(const AllocationLimit&) = delete;
  AllocationLimit& operator=(const AllocationLimit&) = delete;
};

}  // namespace zentario::testing
