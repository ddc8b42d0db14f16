// The main window's web view as the portable parts see it: the engine's
// controller and view with the window's hooks, usable from any thread
// through the user-interface dispatcher.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/expected.h"
#include "base/windows/com_ptr.h"
#include "host/load_recovery.h"
#include "host/web_view.h"
#include "host/windows/native_window.h"
#include "host/windows/network_watch.h"
#include "host/windows/recovery_message.h"
#include "host/windows/retry_timer.h"
#include "host/windows/ui_dispatcher.h"
#include "host/windows/webview2_abi.h"

namespace zentario::host::windows {

using zentario::windows::ComPtr;

class WindowsWebView final : public WebView, public std::enable_shared_from_this<WindowsWebView> {
 public:
  // `window`: the host's handles of the window holding the view (its menu's
  // shortcuts among them), which outlive the view's engine. `network` (may be
  // null) tells when a failed load is worth trying again at once; it is
  // started with the engine and stopped when the view detaches.
  // `slow_first_load`: how long the first load may go without an answer
  // before the window says it is still trying.
  WindowsWebView(std::string label, WebViewHooks hooks, WindowsUiDispatcher& dispatcher,
                 const NativeWindow& window, std::unique_ptr<NetworkWatch> network,
                 std::chrono::milliseconds slow_first_load = LoadRecovery::kSlowFirstLoad);
  ~WindowsWebView() override;
  WindowsWebView(const WindowsWebView&) = delete;
  WindowsWebView& operator=(const WindowsWebView&) = delete;

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  void run_script(std::string script) override;
  bool alive() const override { return alive_.load(); }

  // UI thread only. Binds the engine: applies the settings, connects the
  // events and installs `scripts` (in order, for every frame), waiting for
  // the engine to confirm each. Fails with the engine's error.
  Expected<void> attach(ComPtr<webview2::ICoreWebView2Environment> environment,
                        ComPtr<webview2::ICoreWebView2Controller> controller,
                        const std::vector<std::wstring>& scripts);
  Expected<void> navigate(const std::string& address);
  void resize(RECT bounds);
  void focus();
  void window_moved();
  // The view's container is gone: the engine is closed and the view dead.
  void detach();

  const WebViewHooks& hooks() const { return hooks_; }
  WindowsUiDispatcher& dispatcher() const { return dispatcher_; }
  webview2::ICoreWebView2Environment* environment() const { return environment_.get(); }

 private:
  Expected<void> apply_settings();
  Expected<void> connect_events();
  Expected<void> install_scripts(const std::vector<std::wstring>& scripts);
  Expected<void> connect_recovery();
  Expected<void> connect_shortcuts();
  void navigation_completed(webview2::ICoreWebView2NavigationCompletedEventArgs& args);
  void remember_current();
  void network_changed(bool available);
  void try_again();
  // Carries out one step of the recovery rules.
  void apply(const RecoveryStep& step);

  std::string label_;
  WebViewHooks hooks_;
  WindowsUiDispatcher& dispatcher_;
  const NativeWindow& window_;
  ComPtr<webview2::ICoreWebView2Environment> environment_;
  ComPtr<webview2::ICoreWebView2Controller> controller_;
  ComPtr<webview2::ICoreWebView2> view_;
  std::atomic<bool> alive_{false};
  // Goes up with every new top-level document.
  std::atomic<std::uint64_t> document_{0};
  LoadRecovery recovery_;
  std::wstring address_;  // what the page showed before it failed
  bool builtin_loading_ = false;
  std::unique_ptr<WindowsRetryTimer> retry_;
  std::unique_ptr<WindowsRetryTimer> slow_check_;
  std::unique_ptr<WindowsRecoveryMessage> message_;
  std::unique_ptr<NetworkWatch> network_;
  // Navigations the host cancelled whose end the engine has yet to report.
  std::set<UINT64> cancelled_;
};

}  // namespace zentario::host::windows
