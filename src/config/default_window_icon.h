// The icon every window gets when it names none of its own: the application
// icon as straight RGBA pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zentario::config {

struct DefaultWindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4, rows top to bottom
};

// Turns an icon's 32-bit colour bitmap (blue, green, red, alpha per pixel) into
// RGBA. Icons drawn without an alpha channel have every alpha byte 0; their
// transparency then comes from the mask bitmap (same layout): a pixel is
// opaque where the mask's first byte is 0. `read_mask` is called only then,
// so the mask is not read for icons that carry their own alpha. Returns
// nullopt when a buffer's size is not a whole number of pixels or the mask
// (when needed) does not match the colour bitmap.
std::optional<std::vector<std::uint8_t>> icon_bitmap_to_rgba(
    std::vector<std::uint8_t> colour_bgra,
    const std::function<std::optional<std::vector<std::uint8_t>>()>& read_mask);

// The platform's default window icon (config/linux, config/windows); nullopt
// when none can be made, which is not an error.
std::optional<DefaultWindowIcon> load_default_window_icon();

}  // namespace zentario::config
