/*
 * A one-shot timer built on a message-only window owned by the object. arm sets timer kTimer on
 * it, and the procedure stops the timer on its first tick and runs due only if the object still
 * counts as armed. cancel both kills the timer and clears that flag.
 */
#include "host/windows/retry_timer.h"

#include <utility>

#include "base/failure.h"
#include "host/windows/message_window.h"

namespace zentario::host::windows {
namespace {

constexpr wchar_t kWindowClass[] = L"ZentarioRetryTimer";
constexpr UINT_PTR kTimer = 1;

}  // namespace

WindowsRetryTimer::WindowsRetryTimer(std::function<void()> due) : due_(std::move(due)) {
  window_ = create_message_window(kWindowClass, guarded<window_procedure, default_window_procedure>,
                                  this);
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
  // Setting the same timer id again replaces the earlier time, and armed_ records whether SetTimer
  // succeeded.
  armed_ = SetTimer(window_, kTimer, static_cast<UINT>(after.count()), nullptr) != 0;
}

void WindowsRetryTimer::cancel() {
  if (window_ != nullptr) KillTimer(window_, kTimer);
  armed_ = false;
}

LRESULT CALLBACK WindowsRetryTimer::window_procedure(HWND window, UINT message, WPARAM wparam,
                                                     LPARAM lparam) {
  auto* self = message_window_owner<WindowsRetryTimer>(window, message, lparam);
  if (message == WM_TIMER && wparam == kTimer) {
    // Windows timers repeat, so each tick stops the timer first. The armed_ check drops a tick
    // that was already queued before cancel.
    KillTimer(window, kTimer);
    if (self != nullptr && self->armed_) {
      self->armed_ = false;
      if (self->due_) self->due_();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace zentario::host::windows
