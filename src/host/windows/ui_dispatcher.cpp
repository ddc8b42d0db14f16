#include "host/windows/ui_dispatcher.h"

#include <utility>

#include "base/failure.h"
#include "host/windows/message_window.h"

namespace zentario::host {
namespace {

constexpr UINT kRunPending = WM_APP + 1;
constexpr wchar_t kWindowClass[] = L"ZentarioUiDispatcher";

}  // namespace

WindowsUiDispatcher::WindowsUiDispatcher() {
  window_ = windows::create_message_window(
      kWindowClass, guarded<window_procedure, windows::default_window_procedure>, this);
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

void WindowsUiDispatcher::run(std::function<void()> work) {
  if (GetCurrentThreadId() == thread_) {
    work();
  } else {
    post(std::move(work));
  }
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
    // Posted work fails alone: nothing it throws may unwind into Windows.
    try {
      work();
    } catch (...) {
      log_current_failure("work posted to the user-interface thread failed");
    }
  }
}

LRESULT CALLBACK WindowsUiDispatcher::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                       LPARAM lparam) {
  auto* self = windows::message_window_owner<WindowsUiDispatcher>(window, message, lparam);
  if (message == kRunPending) {
    if (self != nullptr) self->run_pending();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zentario::host
