// How large an image the window shell takes from a page. A few header bytes
// can declare gigabytes of pixels, so sizes are checked before anything is
// allocated, on every platform, with the same rules.
#pragma once

#include <cstdint>

#include "base/expected.h"

namespace zentario::shell {

inline constexpr std::uint64_t kMaxImageSide = 16384;               // pixels
inline constexpr std::uint64_t kMaxImagePixelBytes = 256ull << 20;  // straight RGBA
inline constexpr std::uint64_t kMaxImageFileBytes = 64ull << 20;    // encoded, read from a file

// An error text when an image of this size is over the limits.
Expected<void> check_image_size(std::uint64_t width, std::uint64_t height);

}  // namespace zentario::shell
