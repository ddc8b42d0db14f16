#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "base/os_random.h"

namespace zentario {
namespace {

TEST(OsRandom, TwoDrawsDiffer) {
  std::array<std::uint8_t, 16> first{};
  std::array<std::uint8_t, 16> second{};
  ASSERT_TRUE(fill_from_os_random(first).ok());
  ASSERT_TRUE(fill_from_os_random(second).ok());
  EXPECT_NE(first, second);
}

// Every byte is written, to the last one: a short write would leave the
// pre-set tail in place (the chance of 64 random bytes matching it is nil).
TEST(OsRandom, FillsTheWholeBuffer) {
  for (std::size_t size : {1u, 3u, 64u, 1u << 20}) {
    std::vector<std::uint8_t> buffer(size + 64, 0xA5);
    ASSERT_TRUE(fill_from_os_random(std::span(buffer).first(size)).ok()) << size;
    EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(size), buffer.end(),
                            [](std::uint8_t b) { return b == 0xA5; }))
        << "wrote past the end for size " << size;
    if (size >= 64) {
      EXPECT_FALSE(std::all_of(buffer.end() - 128, buffer.end() - 64,
                               [](std::uint8_t b) { return b == 0xA5; }))
          << "tail left unwritten for size " << size;
    }
  }
}

TEST(OsRandom, EmptyBufferSucceeds) { EXPECT_TRUE(fill_from_os_random({}).ok()); }

}  // namespace
}  // namespace zentario
