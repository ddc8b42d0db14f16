// The Windows engine host. This build checks for the WebView2 runtime and
// tells the user when it is missing; creating the engine itself is not built
// yet, so opening the main window with the runtime present fails with a
// WebView2 error and start-up ends as for any engine failure.
#include <windows.h>

#include <memory>

#include "host/engine_host.h"
#include "host/windows/runtime_check.h"
#include "host/windows/runtime_missing_dialog.h"
#include "host/windows/ui_dispatcher_windows.h"

namespace zentario::host {
namespace {

constexpr char kRuntimeMissing[] = "Could not find the webview runtime, make sure it is installed";

class WindowsEngineHost final : public EngineHost {
 public:
  WindowsEngineHost(EngineOptions options, bool runtime_installed)
      : options_(std::move(options)), runtime_installed_(runtime_installed) {}

  UiDispatcher& dispatcher() override { return dispatcher_; }

  Expected<std::shared_ptr<WebView>> open_main_window(WindowOptions) override {
    if (!runtime_installed_) {
      show_runtime_missing_dialog();
      return make_error(kRuntimeMissing);
    }
    return make_error("WebView2 error: this build cannot create the WebView2 engine yet");
  }

  void run() override {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

 private:
  EngineOptions options_;
  bool runtime_installed_;
  WindowsUiDispatcher dispatcher_;
};

}  // namespace

Expected<std::unique_ptr<EngineHost>> create_engine_host(EngineOptions options) {
  // Asked once, before any window exists; the answer holds for the process's life.
  const bool installed = webview_runtime_installed();
  auto host = std::make_unique<WindowsEngineHost>(std::move(options), installed);
  if (!static_cast<WindowsUiDispatcher&>(host->dispatcher()).ready()) {
    return make_error("could not create the user-interface thread's message window");
  }
  return std::unique_ptr<EngineHost>(std::move(host));
}

}  // namespace zentario::host
