/*
 * Replaces the global operator new so that, while an AllocationLimit is alive, any single request
 * larger than its byte count throws std::bad_alloc. The destructor resets the limit to 0, meaning
 * no limit. Since there is one shared limit, an inner instance clears an outer one.
 */
#include "support/allocation_limit.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace zentario::testing {
namespace {

std::atomic<std::size_t> largest{0};  // 0: no limit

}  // namespace

AllocationLimit::AllocationLimit(std::size_t largest_bytes) { largest = largest_bytes; }
AllocationLimit::~AllocationLimit() { largest = 0; }

}  // namespace zentario::testing

// The plain forms only; the array forms call these.
void* operator new(std::size_t size) {
  const std::size_t limit = zentario::testing::largest;
  if (limit != 0 && size > limit) throw std::bad_alloc();
  // A zero-byte request still gets a unique non-null block.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
