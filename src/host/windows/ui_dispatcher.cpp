#include "host/windows/ui_dispatcher.h"

#include <utility>

namespace zentario::host {
namespace {

constexpr UINT kRunPending = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"ZentarioUiDispatcher";

}  // namespace

WindowsUiDispatcher::WindowsUiDispatcher() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kWindowClass;
  RegisterClassExW(&window_class);  // fails harmlessly when already registered
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleW(nullptr), this);
}

WindowsUiDispatcher::~WindowsUiDispatcher() {
  if (window_ != nullptr) DestroyWindow(window_);
  window_ = nullptr;
  // Work that never ran is dropped while the queue is still whole: dropping it
  // may post more (a pending engine request ends itself that way), which is
  // dropped in turn.
  for (;;) {
    std::deque<std::function<void()>> dropped;
    {
      const std::lock_guard lock(mutex_);
      dropped.swap(pending_);
    }
    if (dropped.empty()) break;
  }
}

void WindowsUiDispatcher::post(std::function<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    pending_.push_back(std::move(work));
  }
  if (window_ != nullptr) PostMessageW(window_, kRunPending, 0, 0);
}

void WindowsUiDispatcher::run_pending() {
  for (;;) {
    std::function<void()> work;
    {
      const std::lock_guard lock(mutex_);
      if (pending_.empty()) return;
      work = std::move(pending_.front());
      pending_.pop_front();
    }
    work();
  }
}

LRESULT CALLBACK WindowsUiDispatcher::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                       LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
  } else if (message == kRunPending) {
    if (auto* self =
            reinterpret_cast<WindowsUiDispatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      self->run_pending();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zentario::host
