// The Windows engine host: a Win32 main window holding the WebView2 engine,
// reached through Microsoft's loader (WebView2Loader.dll, loaded at run time).
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <objbase.h>
#include <ole2.h>
#include <shlobj.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/files.h"
#include "base/windows/system_error.h"
#include "host/engine_host.h"
#include "host/profile_folder.h"
#include "host/profile_lock.h"
#include "host/single_instance.h"
#include "host/window_placement_file.h"
#include "host/windows/engine_creation.h"
#include "host/windows/engine_host.h"
#include "host/windows/file_drop.h"
#include "host/windows/ip_helper_network_watch.h"
#include "host/windows/main_window.h"
#include "host/windows/native_window.h"
#include "host/windows/runtime_check.h"
#include "host/windows/runtime_missing_dialog.h"
#include "host/windows/single_instance.h"
#include "host/windows/ui_dispatcher.h"
#include "host/windows/web_view.h"
#include "zentario_host_embedded.h"

namespace zentario::host {
namespace {

using windows::MainWindow;
using windows::WindowsWebView;
using zentario::windows::ComPtr;

constexpr char kRuntimeMissing[] = "Could not find the webview runtime, make sure it is installed";
constexpr char kClosedDuringStart[] = "the window was closed while the engine was starting";

// OLE (single-threaded COM, plus drag and drop) for this thread, as long as
// the host lives.
class OleSession {
 public:
  OleSession() : result_(OleInitialize(nullptr)) {}
  ~OleSession() {
    if (SUCCEEDED(result_)) OleUninitialize();
  }
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// UTF-8, like every path the portable parts take.
Expected<std::string> local_app_data() {
  PWSTR path = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path);
  if (FAILED(result)) {
    CoTaskMemFree(path);
    return make_error(zentario::windows::system_message(static_cast<DWORD>(result)));
  }
  std::string folder = zentario::windows::narrow(path);
  CoTaskMemFree(path);
  return folder;
}

// The host's `ipc` script first, then the window's scripts in their order;
// every entry goes to every frame, whatever its main-frame flag says.
std::vector<std::wstring> page_scripts(const std::vector<PageScript>& window_scripts) {
  std::vector<std::wstring> scripts;
  scripts.push_back(zentario::windows::widen(embedded::ipc_js));
  for (const auto& script : window_scripts)
    scripts.push_back(zentario::windows::widen(script.source));
  return scripts;
}

class WindowsEngineHost final : public EngineHost {
 public:
  WindowsEngineHost(EngineOptions options, bool runtime_installed,
                    windows::NetworkWatchFactory network)
      : options_(std::move(options)),
        runtime_installed_(runtime_installed),
        network_(std::move(network)) {}
  ~WindowsEngineHost() override {
    drops_.reset();
    window_.reset();  // the window goes before the view it calls into
    if (view_) view_->detach();
  }
  WindowsEngineHost(const WindowsEngineHost&) = delete;
  WindowsEngineHost& operator=(const WindowsEngineHost&) = delete;

  bool ready() const { return dispatcher_.ready() && SUCCEEDED(ole_.result()); }
  UiDispatcher& dispatcher() override { return dispatcher_; }

  Expected<std::shared_ptr<WebView>> open_main_window(WindowOptions options) override {
    if (!runtime_installed_) {
      show_runtime_missing_dialog();
      return make_error(kRuntimeMissing);
    }
    if (window_ || window_closed_)
      return make_error("a window with the label \"" + options.label + "\" already exists");
    if (!environment_) {
      auto user_folder = local_app_data();
      if (!user_folder) return make_error(user_folder.error());
      auto profile = prepare_profile_folder(*user_folder, options_.application_identifier);
      if (!profile) return make_error(profile.error());
      profile_ = *profile;
      auto environment = windows::create_environment(profile_);
      if (!environment) return make_error(environment.error());
      environment_ = std::move(*environment);
    }
    auto opened = open(std::move(options));
    if (!opened) {
      drops_.reset();
      window_.reset();
      if (view_) view_->detach();
      native_ = NativeWindow{};
      // The user closed the window while the engine was starting: not a
      // failure; the loop ends as it does for any close, and the view is dead.
      if (window_closed_) return std::shared_ptr<WebView>(view_);
      view_.reset();
      return make_error(opened.error());
    }
    return std::shared_ptr<WebView>(view_);
  }

  NativeWindow* native_main_window() override {
    return native_.window != nullptr ? &native_ : nullptr;
  }

  InstanceStart hand_over_to_running_instance() override {
    // The profile is locked before anything of the engine starts. A folder
    // that cannot be made leaves the lock untried; opening the window then
    // fails on it as it would have.
    std::string folder;
    if (auto user_folder = local_app_data()) {
      auto profile = prepare_profile_folder(*user_folder, options_.application_identifier);
      folder = profile ? *profile : files::join(*user_folder, options_.application_identifier);
    }
    instance_ =
        std::make_unique<windows::SessionMutexInstance>(options_.application_identifier, folder);
    return claim_instance(*instance_, options_.product_name, options_.application_identifier,
                          folder, profile_lock_);
  }

  void present_main_window(std::string_view /*activation_token*/) override {
    // Windows has no tokens: it lets the program take the foreground while
    // the user's action (a click on its toast) is the latest.
    if (window_ && native_.window != nullptr) window_->bring_forward();
  }

  // The window may be opened from inside the loop (work posted before run()).
  // A window closed before the loop runs has left its quit request queued, so
  // the loop ends at once then.
  void run() override {
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      if (native_.window != nullptr && native_.accelerators != nullptr &&
          TranslateAcceleratorW(native_.window, native_.accelerators, &message))
        continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

 private:
  Expected<void> open(WindowOptions options) {
    view_ = std::make_shared<WindowsWebView>(options.label, std::move(options.hooks), dispatcher_,
                                             native_, network_ ? network_() : nullptr,
                                             options.slow_first_load);
    MainWindow::Events events;
    events.view_resized = [this](RECT bounds) {
      if (view_) view_->resize(bounds);
    };
    events.view_destroyed = [this] {
      drops_.reset();
      if (view_) view_->detach();
      native_.web_view = nullptr;
    };
    events.focused = [this] {
      if (view_) view_->focus();
    };
    events.moved = [this] {
      if (view_) view_->window_moved();
    };
    events.closed = [this] {
      window_closed_ = true;
      native_ = NativeWindow{};
      if (window_) save_window_placement(profile_, window_->placement());
      PostQuitMessage(0);
    };
    auto window = MainWindow::create(options, load_window_placement(profile_), std::move(events));
    if (!window) return make_error(window.error());
    window_ = std::move(*window);
    if (instance_) window_->answer_activation(options_.application_identifier);

    auto controller = windows::create_controller(*environment_, window_->view_container());
    if (!controller) return make_error(controller.error());
    if (window_closed_) return make_error(kClosedDuringStart);
    RECT bounds{};
    GetClientRect(window_->view_container(), &bounds);
    (*controller)->put_Bounds(bounds);
    (*controller)->put_IsVisible(TRUE);
    // The host's drop target sits on the windows the engine has now; the
    // engine's own drop handling would take drops on windows it makes later.
    // Turned off where the runtime allows, no drop reaches the page.
    if (view_->hooks().drag) {
      if (auto external = controller->query<webview2::ICoreWebView2Controller4>())
        external->put_AllowExternalDrop(FALSE);
    }
    if (auto attached =
            view_->attach(environment_, std::move(*controller), page_scripts(options.page_scripts));
        !attached)
      return attached;
    if (window_closed_) return make_error(kClosedDuringStart);
    drops_ = windows::intercept_file_drops(window_->view_container(), view_->hooks().drag);
    if (auto navigated = view_->navigate(options.address); !navigated) return navigated;
    // The window took the focus before the view existed; hand it on.
    if (GetFocus() == window_->window()) view_->focus();
    native_.window = window_->window();
    native_.web_view = window_->view_container();
    return {};
  }

  OleSession ole_;  // first in, last out: every COM object below needs it
  EngineOptions options_;
  bool runtime_installed_;
  windows::NetworkWatchFactory network_;
  std::unique_ptr<windows::SessionMutexInstance> instance_;
  std::optional<ProfileLock> profile_lock_;
  WindowsUiDispatcher dispatcher_;
  std::string profile_;
  ComPtr<webview2::ICoreWebView2Environment> environment_;
  std::shared_ptr<WindowsWebView> view_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<windows::FileDropTarget> drops_;
  NativeWindow native_;
  bool window_closed_ = false;
};

}  // namespace

namespace windows {

Expected<std::unique_ptr<EngineHost>> create_engine_host(EngineOptions options,
                                                         NetworkWatchFactory network) {
  // Asked once, before any window exists; the answer holds for the process's life.
  const bool installed = webview_runtime_installed();
  auto host =
      std::make_unique<WindowsEngineHost>(std::move(options), installed, std::move(network));
  if (!host->ready()) {
    return make_error("could not prepare the user-interface thread (message window, OLE)");
  }
  return std::unique_ptr<EngineHost>(std::move(host));
}

}  // namespace windows

Expected<std::unique_ptr<EngineHost>> create_engine_host(EngineOptions options) {
  return windows::create_engine_host(std::move(options), [] {
    return std::unique_ptr<windows::NetworkWatch>(
        std::make_unique<windows::IpHelperNetworkWatch>());
  });
}

}  // namespace zentario::host
