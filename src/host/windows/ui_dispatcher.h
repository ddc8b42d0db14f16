// Runs posted work on the user-interface thread: a message-only window of that
// thread is woken with one message per post.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "host/web_view.h"

namespace zentario::host {

class WindowsUiDispatcher final : public UiDispatcher {
 public:
  // Call on the user-interface thread.
  WindowsUiDispatcher();
  ~WindowsUiDispatcher() override;
  WindowsUiDispatcher(const WindowsUiDispatcher&) = delete;
  WindowsUiDispatcher& operator=(const WindowsUiDispatcher&) = delete;

  void post(std::function<void()> work) override;
  // Runs work at once when called on the user-interface thread, else posts
  // it: the one place the Windows host decides whether work needs that hop.
  void run(std::function<void()> work);
  bool ready() const { return window_ != nullptr; }

 private:
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_pending();

  const DWORD thread_ = GetCurrentThreadId();
  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> pending_;
};

}  // namespace zentario::host
