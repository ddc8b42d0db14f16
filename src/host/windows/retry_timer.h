// A one-shot timer on the user-interface thread for the recovery rules'
// retries: a message-only window of its own, so the callback reaches its
// owner without any shared table, and nothing fires once it is gone.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>

namespace zentario::host::windows {

class WindowsRetryTimer {
 public:
  // UI thread. `due` runs there when an armed timer expires.
  explicit WindowsRetryTimer(std::function<void()> due);
  ~WindowsRetryTimer();
  WindowsRetryTimer(const WindowsRetryTimer&) = delete;
  WindowsRetryTimer& operator=(const WindowsRetryTimer&) = delete;

  // Replaces any armed time.
  void arm(std::chrono::milliseconds after);
  void cancel();
  bool armed() const { return armed_; }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  std::function<void()> due_;
  HWND window_ = nullptr;
  bool armed_ = false;
};

}  // namespace zentario::host::windows
