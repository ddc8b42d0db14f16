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

struct ScreenSize {
  int width = 0;
  int height = 0;
  bool operator==(const ScreenSize&) const = default;
};

// The window's normal (not maximised) bounds: the position of its outer
// top-left corner, where the display gives windows one (a Wayland compositor
// tells a client nothing of where its window is), and its inner size; and
// whether it was maximised.
struct WindowPlacement {
  std::optional<ScreenPoint> position;
  ScreenSize size;
  bool maximized = false;
  bool operator==(const WindowPlacement&) const = default;
};

// "x=…", "y=…" (with a position only), "width=…", "height=…",
// "maximized=true|false", one a line.
std::string serialize_window_placement(const WindowPlacement& placement);
// Unknown lines are skipped; a missing or malformed field (x and y go
// together), or a size that no window has, gives nothing.
std::optional<WindowPlacement> parse_window_placement(std::string_view text);

struct WindowSizes {
  int width = 0;  // the first start's inner size
  int height = 0;
  int min_width = 0;
  int min_height = 0;
};

// What the frame adds around the inner area (title bar, borders): zero where
// the platform learns it only once the window is shown.
struct FrameInsets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The monitors as the platform sees them at start.
struct Screens {
  std::vector<ScreenRect> work_areas;  // primary first
  // False where windows have no global position (Wayland): the compositor
  // places them, and positions read back mean nothing.
  bool global_positions = true;
  FrameInsets frame;
};

// A window's bounds (outer corner and inner size) fitted to `area`: the
// inner size no larger than the area leaves inside the frame but never below
// the minimum; the position kept while the window lies on the area (up to
// the frame slack some platforms count without drawing), else moved just
// enough to lie on it, its top-left corner on the area's when even the
// minimum is larger. Every size or position taken from disk or a page goes
// through here.
ScreenRect fit_to_work_area(const ScreenRect& bounds, const ScreenRect& area,
                            const FrameInsets& frame, int min_width, int min_height);

// The work area the window's top edge (where it is grabbed) lies on most,
// when enough of it lies on one; nothing when it is on none.
std::optional<ScreenRect> work_area_under(const ScreenRect& bounds,
                                          const std::vector<ScreenRect>& work_areas);

// The placement to open with. Without a saved placement: the first start's
// size; with one: its size and maximised state. The size always fits the
// work area the window lands on (never below the minimum). The saved
// position is used only where the display has global positions and while
// the window's top edge still lies on a work area: fitted to that area.
// Otherwise the window is centred on the primary work area. Without global
// positions the compositor places the window: no position, the size fitted
// to the primary work area. With no work areas at all everything but the
// size (at least the minimum) is left to the platform.
struct StartPlacement {
  int width = 0;
  int height = 0;
  std::optional<ScreenPoint> position;  // the outer top-left corner
  bool maximized = false;
};
StartPlacement decide_start_placement(const std::optional<WindowPlacement>& saved,
                                      const Screens& screens, const WindowSizes& sizes);

// A point a page names (in the window module's coordinates) as a screen
// point, or nothing when it lies beyond any screen (huge, infinite).
std::optional<ScreenPoint> screen_point(double x, double y);

}  // namespace zentario::host
