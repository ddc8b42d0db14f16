// The program's one top-level window on Win32 and the child window inside it
// that holds the engine's view, filling its client area.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "host/engine_host.h"
#include "host/window_placement.h"

namespace zentario::host::windows {

class MainWindow {
 public:
  struct Events {
    std::function<void(RECT bounds)> view_resized;  // the container's client area
    std::function<void()> view_destroyed;           // the container is gone
    std::function<void()> focused;                  // the window got the keyboard focus
    std::function<void()> moved;                    // the window moved on the screen
    std::function<void()> closed;                   // the window is gone
  };

  // Creates and shows the window: title, inner size, minimum inner size and
  // icon from `options`; where `saved` says as far as the monitors allow (the
  // first start's size, centred, without it).
  static Expected<std::unique_ptr<MainWindow>> create(const WindowOptions& options,
                                                      const std::optional<WindowPlacement>& saved,
                                                      Events events);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND window() const { return window_; }
  HWND view_container() const { return container_; }
  // Ends the view's container; the window stays, empty.
  void destroy_view_container();
  // Marks the window as the running instance's of `identifier`, so a later
  // start finds it and can ask it to come to the front (restored if minimised).
  void answer_activation(const std::string& identifier);
  // Restores the window if minimised and asks for the foreground; where
  // Windows refuses it (the user's latest action was elsewhere), the taskbar
  // button flashes instead, as Windows itself does.
  void bring_forward();
  // Its normal bounds (outer corner, inner size) and maximised state as last
  // seen, also once it is gone.
  const WindowPlacement& placement() const { return placement_; }

 private:
  MainWindow(const WindowOptions& options, const StartPlacement& start, Events events);
  void record_normal_bounds();
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK container_procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);

  Events events_;
  SIZE min_client_{0, 0};
  HICON icon_ = nullptr;  // owned when made from the options' pixels
  HWND window_ = nullptr;
  HWND container_ = nullptr;
  std::wstring instance_property_;  // set while the window answers activation
  UINT activation_message_ = 0;
  WindowPlacement placement_;
};

// An icon from straight RGBA pixels; null when the pixels do not make one.
HICON icon_from_pixels(const WindowIcon& icon);

}  // namespace zentario::host::windows
