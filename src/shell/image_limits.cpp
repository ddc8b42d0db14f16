#include "shell/image_limits.h"

#include <string>

namespace zentario::shell {

Expected<void> check_image_size(std::uint64_t width, std::uint64_t height) {
  // Each side is checked first, so the product below cannot overflow.
  const bool too_large =
      width > kMaxImageSide || height > kMaxImageSide || width * height * 4 > kMaxImagePixelBytes;
  if (!too_large) return {};
  return make_error("the image is too large: " + std::to_string(width) + "x" +
                    std::to_string(height) + " pixels, at most " + std::to_string(kMaxImageSide) +
                    " a side and " + std::to_string(kMaxImagePixelBytes >> 20) +
                    " MiB of RGBA pixels are taken");
}

}  // namespace zentario::shell
