#include "host/windows/retry_timer.h"

#include <utility>

namespace zentario::host::windows {
namespace {

constexpr wchar_t kWindowClass[] = L"ZentarioRetryTimer";
constexpr UINT_PTR kTimer = 1;

}  // namespace

WindowsRetryTimer::WindowsRetryTimer(std::function<void()> due) : due_(std::move(due)) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), this);
}

WindowsRetryTimer::~WindowsRetryTimer() {
  if (window_ == nullptr) return;
  // Ended on another thread, the window cannot be destroyed from here: it no
  // longer reaches this object, and closes itself on its own thread.
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  if (!DestroyWindow(window_)) PostMessageW(window_, WM_CLOSE, 0, 0);
}

void WindowsRetryTimer::arm(std::chrono::milliseconds after) {
  if (window_ == nullptr) return;
  armed_ = SetTimer(window_, kTimer, static_cast<UINT>(after.count()), nullptr) != 0;
}

void WindowsRetryTimer::cancel() {
  if (window_ != nullptr) KillTimer(window_, kTimer);
  armed_ = false;
}

LRESULT CALLBACK WindowsRetryTimer::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_TIMER && wparam == kTimer) {
    KillTimer(window, kTimer);
    auto* self = reinterpret_cast<WindowsRetryTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr && self->armed_) {
      self->armed_ = false;
      if (self->due_) self->due_();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zentario::host::windows
