// Message-only windows: how a Win32 object gets work and timers delivered on
// its own thread. The window keeps the owner given at creation, and its
// procedure finds it again.
#pragma once

#include <windows.h>

namespace zentario::host::windows {

// Registers `class_name` with `procedure` (once per process) and creates a
// message-only window that remembers `owner`; null when creation fails.
inline HWND create_message_window(const wchar_t* class_name, WNDPROC procedure, void* owner) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = class_name;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
  return CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), owner);
}

// What a window procedure whose handling failed answers (failure.h's guarded).
inline LRESULT default_window_procedure(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) noexcept {
  return DefWindowProcW(window, message, wparam, lparam);
}

// For the window's procedure: keeps the owner on creation and gives it back
// afterwards (null before creation or once forgotten).
template <typename Owner>
Owner* message_window_owner(HWND window, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

}  // namespace zentario::host::windows
