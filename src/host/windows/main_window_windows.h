// The program's one top-level window on Win32 and the child window inside it
// that holds the engine's view, filling its client area.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>

#include "base/expected.h"
#include "host/engine_host.h"

namespace zentario::host::windows_host {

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
  // icon from `options`.
  static Expected<std::unique_ptr<MainWindow>> create(const WindowOptions& options, Events events);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND window() const { return window_; }
  HWND view_container() const { return container_; }
  // Ends the view's container; the window stays, empty.
  void destroy_view_container();

 private:
  MainWindow(const WindowOptions& options, Events events);
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK container_procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam);
  LRESULT on_message(UINT message, WPARAM wparam, LPARAM lparam);

  Events events_;
  SIZE min_client_{0, 0};
  HICON icon_ = nullptr;  // owned when made from the options' pixels
  HWND window_ = nullptr;
  HWND container_ = nullptr;
};

// An icon from straight RGBA pixels; null when the pixels do not make one.
HICON icon_from_pixels(const WindowIcon& icon);

}  // namespace zentario::host::windows_host
