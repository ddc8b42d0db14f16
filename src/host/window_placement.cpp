#include "host/window_placement.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

// How much of the top edge lies on `area` (0 when too little to grab).
int grab_width_on(const ScreenRect& window, const ScreenRect& area) {
  const long long left = std::max(window.x, area.x);
  const long long right = std::min<long long>(static_cast<long long>(window.x) + window.width,
                                              static_cast<long long>(area.x) + area.width);
  const bool wide_enough = right - left >= std::min(kGrabWidth, window.width);
  const bool below_top = window.y >= area.y - kFrameSlack;
  const bool above_bottom = window.y <= area.y + area.height - kGrabHeight;
  return wide_enough && below_top && above_bottom ? static_cast<int>(right - left) : 0;
}

// `length` from `start` placed on [area_start, area_start + area_length).
int place_on(int start, int length, int area_start, int area_length) {
  if (length >= area_length) return area_start;
  const long long end = static_cast<long long>(start) + length;
  if (start >= area_start - kFrameSlack && end <= area_start + area_length + kFrameSlack)
    return start;
  return std::clamp(start, area_start, area_start + area_length - length);
}

// An inner length that, framed, fits `available`, never below `least`.
int fit_length(int length, int frame, int available, int least) {
  return std::clamp(length, least, std::max(least, available - frame));
}

// A window larger than the area keeps its top-left corner on it.
ScreenPoint centred(int width, int height, const ScreenRect& area) {
  return {area.x + std::max(0, (area.width - width) / 2),
          area.y + std::max(0, (area.height - height) / 2)};
}

}  // namespace

std::string serialize_window_placement(const WindowPlacement& placement) {
  std::string text;
  if (placement.position) {
    text += "x=" + std::to_string(placement.position->x) +
            "\ny=" + std::to_string(placement.position->y) + "\n";
  }
  return text + "width=" + std::to_string(placement.size.width) +
         "\nheight=" + std::to_string(placement.size.height) +
         "\nmaximized=" + (placement.maximized ? "true" : "false") + "\n";
}

std::optional<WindowPlacement> parse_window_placement(std::string_view text) {
  std::optional<int> x, y, width, height;
  bool x_given = false;
  bool y_given = false;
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
      x_given = true;
    } else if (key == "y") {
      y = parse_int(value);
      y_given = true;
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
  // A position is both coordinates or none (a display without positions).
  if (x_given != y_given || (x_given && (!x || !y))) return std::nullopt;
  if (!width || !height || !maximized || *width <= 0 || *height <= 0) return std::nullopt;
  WindowPlacement placement{std::nullopt, {*width, *height}, *maximized};
  if (x_given) placement.position = ScreenPoint{*x, *y};
  return placement;
}

ScreenRect fit_to_work_area(const ScreenRect& bounds, const ScreenRect& area,
                            const FrameInsets& frame, int min_width, int min_height) {
  const int across = frame.left + frame.right;
  const int down = frame.top + frame.bottom;
  const int width = fit_length(bounds.width, across, area.width, min_width);
  const int height = fit_length(bounds.height, down, area.height, min_height);
  return {place_on(bounds.x, width + across, area.x, area.width),
          place_on(bounds.y, height + down, area.y, area.height), width, height};
}

std::optional<ScreenRect> work_area_under(const ScreenRect& bounds,
                                          const std::vector<ScreenRect>& work_areas) {
  std::optional<ScreenRect> best;
  int most = 0;
  for (const auto& area : work_areas) {
    const int on = grab_width_on(bounds, area);
    if (on > most) {
      most = on;
      best = area;
    }
  }
  return best;
}

StartPlacement decide_start_placement(const std::optional<WindowPlacement>& saved,
                                      const Screens& screens, const WindowSizes& sizes) {
  StartPlacement start;
  start.width = std::max(saved ? saved->size.width : sizes.width, sizes.min_width);
  start.height = std::max(saved ? saved->size.height : sizes.height, sizes.min_height);
  start.maximized = saved && saved->maximized;
  if (screens.work_areas.empty()) return start;
  const ScreenRect& primary = screens.work_areas.front();
  const auto fitted_to = [&](const ScreenRect& bounds, const ScreenRect& area) {
    return fit_to_work_area(bounds, area, screens.frame, sizes.min_width, sizes.min_height);
  };

  if (!screens.global_positions) {
    // The compositor chooses where the window goes; the primary is the one
    // monitor there is to fit it to.
    const ScreenRect size = fitted_to({primary.x, primary.y, start.width, start.height}, primary);
    start.width = size.width;
    start.height = size.height;
    return start;
  }
  if (saved && saved->position) {
    const ScreenRect bounds{saved->position->x, saved->position->y, start.width, start.height};
    if (const auto area = work_area_under(bounds, screens.work_areas)) {
      const ScreenRect fitted = fitted_to(bounds, *area);
      start.width = fitted.width;
      start.height = fitted.height;
      start.position = ScreenPoint{fitted.x, fitted.y};
      return start;
    }
  }
  const ScreenRect size = fitted_to({primary.x, primary.y, start.width, start.height}, primary);
  start.width = size.width;
  start.height = size.height;
  const FrameInsets& frame = screens.frame;
  start.position = centred(size.width + frame.left + frame.right,
                           size.height + frame.top + frame.bottom, primary);
  return start;
}

std::optional<ScreenPoint> screen_point(double x, double y) {
  // NaN fails both comparisons.
  const auto on_screens = [](double v) {
    return v >= -kLargestCoordinate && v <= kLargestCoordinate;
  };
  if (!on_screens(x) || !on_screens(y)) return std::nullopt;
  return ScreenPoint{static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

}  // namespace zentario::host
