// What the window shell's window and webview modules read from the platform's
// main window. Sizes and positions are physical pixels; the scale factor is
// given beside them. Called on the user-interface thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zentario::shell {

struct PhysicalPosition {
  int x = 0;
  int y = 0;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
};

struct Monitor {
  std::string name;
  PhysicalPosition position;
  PhysicalSize size;
  PhysicalPosition work_area_position;
  PhysicalSize work_area_size;
  double scale_factor = 1;
};

enum class Theme { Light, Dark };

struct WindowFlags {
  bool always_on_top = false;
  bool closable = true;
  bool decorated = true;
  bool enabled = true;
  bool focused = false;
  bool fullscreen = false;
  bool maximizable = true;
  bool maximized = false;
  bool minimizable = true;
  bool minimized = false;
  bool resizable = true;
  bool visible = true;
};

// Changes of the window that pages may listen to.
enum class WindowChange { Moved, Resized, Focused, Blurred, ThemeChanged, ScaleFactorChanged };

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual bool exists() const = 0;
  virtual double scale_factor() const = 0;
  virtual PhysicalPosition inner_position() const = 0;
  virtual PhysicalPosition outer_position() const = 0;
  virtual PhysicalSize inner_size() const = 0;
  virtual PhysicalSize outer_size() const = 0;
  virtual WindowFlags flags() const = 0;
  virtual std::string title() const = 0;
  virtual Theme theme() const = 0;
  virtual std::optional<Monitor> current_monitor() const = 0;
  virtual std::optional<Monitor> primary_monitor() const = 0;
  virtual std::optional<Monitor> monitor_from_point(double x, double y) const = 0;
  virtual std::vector<Monitor> available_monitors() const = 0;
  virtual std::optional<PhysicalPosition> cursor_position() const = 0;
  virtual void toggle_maximize() = 0;

  // The web view inside the window (null when the page has closed itself).
  virtual bool webview_exists() const = 0;
  virtual PhysicalPosition webview_position() const = 0;
  virtual PhysicalSize webview_size() const = 0;

  virtual void on_change(std::function<void(WindowChange)> listener) = 0;
};

}  // namespace zentario::shell
