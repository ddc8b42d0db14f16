#include "host/window_placement.h"

#include <algorithm>
#include <charconv>

namespace zentario::host {
namespace {

// No window is this large; a bigger value is a damaged file.
constexpr int kLargestCoordinate = 1 << 20;
// How much of the top edge must lie on a work area for the user to grab it.
constexpr int kGrabWidth = 64;
constexpr int kGrabHeight = 32;
// Frames the platform counts in the outer corner but does not draw (Windows'
// invisible resize borders) may stick out of the work area by this much.
constexpr int kFrameSlack = 8;

std::optional<int> parse_int(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < -kLargestCoordinate || value > kLargestCoordinate) return std::nullopt;
  return value;
}

bool top_edge_on(const ScreenRect& window, const ScreenRect& area) {
  const int left = std::max(window.x, area.x);
  const int right = std::min(window.x + window.width, area.x + area.width);
  const bool wide_enough = right - left >= std::min(kGrabWidth, window.width);
  const bool below_top = window.y >= area.y - kFrameSlack;
  const bool above_bottom = window.y <= area.y + area.height - kGrabHeight;
  return wide_enough && below_top && above_bottom;
}

// A window larger than the area keeps its top-left corner on it.
ScreenPoint centred(int width, int height, const ScreenRect& area) {
  return {area.x + std::max(0, (area.width - width) / 2),
          area.y + std::max(0, (area.height - height) / 2)};
}

}  // namespace

std::string serialize_window_placement(const WindowPlacement& placement) {
  const ScreenRect& b = placement.bounds;
  return "x=" + std::to_string(b.x) + "\ny=" + std::to_string(b.y) +
         "\nwidth=" + std::to_string(b.width) + "\nheight=" + std::to_string(b.height) +
         "\nmaximized=" + (placement.maximized ? "true" : "false") + "\n";
}

std::optional<WindowPlacement> parse_window_placement(std::string_view text) {
  std::optional<int> x, y, width, height;
  std::optional<bool> maximized;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "x") {
      x = parse_int(value);
    } else if (key == "y") {
      y = parse_int(value);
    } else if (key == "width") {
      width = parse_int(value);
    } else if (key == "height") {
      height = parse_int(value);
    } else if (key == "maximized") {
      maximized = value == "true"    ? std::optional<bool>(true)
                  : value == "false" ? std::optional<bool>(false)
                                     : std::nullopt;
      if (!maximized) return std::nullopt;
    }
  }
  if (!x || !y || !width || !height || !maximized || *width <= 0 || *height <= 0)
    return std::nullopt;
  return WindowPlacement{{*x, *y, *width, *height}, *maximized};
}

StartPlacement decide_start_placement(const std::optional<WindowPlacement>& saved,
                                      const std::vector<ScreenRect>& work_areas,
                                      const WindowSizes& sizes) {
  StartPlacement start;
  start.width = sizes.width;
  start.height = sizes.height;
  if (saved) {
    start.width = std::max(saved->bounds.width, sizes.min_width);
    start.height = std::max(saved->bounds.height, sizes.min_height);
    start.maximized = saved->maximized;
    const ScreenRect bounds{saved->bounds.x, saved->bounds.y, start.width, start.height};
    for (const auto& area : work_areas) {
      if (!top_edge_on(bounds, area)) continue;
      start.position = ScreenPoint{bounds.x, bounds.y};
      return start;
    }
  }
  if (work_areas.empty()) return start;
  // Centred on the primary monitor; a saved size from elsewhere no larger
  // than it allows. The first start's size stays as it is.
  const ScreenRect& primary = work_areas.front();
  if (saved) {
    start.width = std::max(std::min(start.width, primary.width), sizes.min_width);
    start.height = std::max(std::min(start.height, primary.height), sizes.min_height);
  }
  start.position = centred(start.width, start.height, primary);
  return start;
}

}  // namespace zentario::host
