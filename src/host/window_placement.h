// Where the main window opens: the bounds and maximised state it had when it
// last closed, kept in the profile as a short text, and the rule that decides
// how much of that still fits the monitors of this start. Portable; the
// platform layers read the monitors and apply the answer.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentario::host {

// Screen coordinates in the platform's window units.
struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const ScreenRect&) const = default;
};

// The window's normal (not maximised) bounds: the position of its outer
// top-left corner and its inner size; and whether it was maximised.
struct WindowPlacement {
  ScreenRect bounds;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// "x=…", "y=…", "width=…", "height=…", "maximized=true|false", one a line.
std::string serialize_window_placement(const WindowPlacement& placement);
// Unknown lines are skipped; a missing or malformed field, or a size that no
// window has, gives nothing.
std::optional<WindowPlacement> parse_window_placement(std::string_view text);

struct WindowSizes {
  int width = 0;  // the first start's inner size
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// The placement to open with. Without a saved placement: the first start's
// size, centred on the primary work area. With one: its size (at least the
// minimum) and its maximised state; its position only while the top edge,
// where the window is grabbed, still lies on a work area; otherwise centred
// on the primary work area, shrunk to fit it (never below the minimum). `work_areas` lists the
// monitors' work areas, primary first; with none, the position is left to
// the platform.
struct StartPlacement {
  int width = 0;
  int height = 0;
  std::optional<ScreenPoint> position;  // the outer top-left corner
  bool maximized = false;
};
StartPlacement decide_start_placement(const std::optional<WindowPlacement>& saved,
                                      const std::vector<ScreenRect>& work_areas,
                                      const WindowSizes& sizes);

}  // namespace zentario::host
