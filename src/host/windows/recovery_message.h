// The window's own message in place of the page: the built-in page's words
// drawn by a child window of the view's container, with no web process. It is
// what the window shows when the built-in page itself cannot live (its
// process keeps ending), and while a first load is still on its way (a new
// page in the view would stop that load).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <type_traits>

#include "host/load_recovery.h"

namespace zentario::host::windows {

class WindowsRecoveryMessage {
 public:
  // UI thread. `pressed` runs there when the message's button is pressed.
  explicit WindowsRecoveryMessage(std::function<void()> pressed);
  ~WindowsRecoveryMessage();
  WindowsRecoveryMessage(const WindowsRecoveryMessage&) = delete;
  WindowsRecoveryMessage& operator=(const WindowsRecoveryMessage&) = delete;

  // Covers `container`'s client area with `text`, above the engine's own
  // windows, replacing a message already shown.
  void show(HWND container, const FailureText& text);
  void hide();
  void resize(RECT bounds);
  bool shown() const { return window_ != nullptr && IsWindow(window_); }

 private:
  struct FontFree {
    void operator()(HFONT font) const { DeleteObject(font); }
  };
  using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, FontFree>;
  struct Layout;

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  Layout layout(HDC dc, RECT client) const;
  void place_button();
  void paint();

  std::function<void()> pressed_;
  HWND window_ = nullptr;  // a child of the container, which destroys it with itself
  HWND button_ = nullptr;
  FailureText text_;
  Font body_font_;
  Font title_font_;
};

}  // namespace zentario::host::windows
