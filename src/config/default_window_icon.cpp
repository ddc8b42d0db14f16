/*
 * Converts an icon's BGRA colour bitmap to RGBA in place, taking alpha from the mask only when
 * every alpha byte is zero.
 */
#include "config/default_window_icon.h"

#include <utility>

namespace zentario::config {

std::optional<std::vector<std::uint8_t>> icon_bitmap_to_rgba(
    std::vector<std::uint8_t> colour_bgra,
    const std::function<std::optional<std::vector<std::uint8_t>>()>& read_mask) {
  constexpr std::size_t kPixel = 4;
  if (colour_bgra.size() % kPixel != 0) return std::nullopt;

  bool has_alpha = false;
  for (std::size_t i = 3; i < colour_bgra.size(); i += kPixel) {
    if (colour_bgra[i] != 0) {
      has_alpha = true;
      break;
    }
  }
  // An empty bitmap skips the mask and comes back empty.
  if (!has_alpha && !colour_bgra.empty()) {
    const auto mask = read_mask ? read_mask() : std::nullopt;
    if (!mask || mask->size() != colour_bgra.size()) return std::nullopt;
    for (std::size_t i = 0; i < colour_bgra.size(); i += kPixel) {
      colour_bgra[i + 3] = (*mask)[i] == 0 ? 255 : 0;
    }
  }
  for (std::size_t i = 0; i < colour_bgra.size(); i += kPixel) {
    // Swapping bytes 0 and 2 of each pixel turns B,G,R,A into R,G,B,A.
    std::swap(colour_bgra[i], colour_bgra[i + 2]);
  }
  return colour_bgra;
}

}  // namespace zentario::config
