// The platform's window and web engine, as the application assembles them:
// one main window holding one web view, an event loop, and a way to post work
// to the user-interface thread. host/linux and host/windows implement it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"
#include "host/load_recovery.h"
#include "host/web_view.h"

namespace zentario::host {

// Straight (not premultiplied) RGBA pixels, rows top to bottom.
struct WindowIcon {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// A certificate the engine trusts for exactly one host (the demo build only).
struct TrustedCertificate {
  std::string host;
  std::string pem_file;  // UTF-8 path
};

struct WindowOptions {
  std::string label = "main";
  std::string title;
  int width = 0;  // inner size, logical pixels
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  std::optional<WindowIcon> icon;
  std::string address;  // first navigation
  // How long the first load may go without an answer before the window
  // shows its own "still trying" message over it.
  std::chrono::milliseconds slow_first_load = LoadRecovery::kSlowFirstLoad;
  // Installed for all frames at document start after the host's own `ipc`
  // script, in this order.
  std::vector<PageScript> page_scripts;
  WebViewHooks hooks;
};

struct EngineOptions {
  std::string application_identifier;  // names the profile folder
  std::optional<TrustedCertificate> trusted_certificate;
  std::string product_name = {};  // names the program in the host's own dialogs
};

// How a start goes on once it met (or did not meet) a running instance; see
// host/single_instance.h for the rule.
enum class InstanceStart {
  Primary,     // this process is the instance
  HandedOver,  // the running instance brings its window forward; end with success
  Refused,     // the user has been told why not; end with a failure status
};

// The main window's platform handles; each platform layer defines it
// (host/linux/native_window.h, host/windows/native_window.h).
struct NativeWindow;

class EngineHost {
 public:
  virtual ~EngineHost() = default;
  // Thread-safe; valid as long as the host.
  virtual UiDispatcher& dispatcher() = 0;
  // Creates the window and its web view and starts loading. Fails with the
  // profile folder's I/O error or the engine's error text.
  virtual Expected<std::shared_ptr<WebView>> open_main_window(WindowOptions options) = 0;
  // The main window's handles once open_main_window succeeded, for the window
  // shell's modules; null before.
  virtual NativeWindow* native_main_window() { return nullptr; }
  // One instance per user and profile (host/single_instance.h). HandedOver:
  // another instance runs and has been asked to bring its window to the
  // front (restored if minimised); Refused: it could not be, and the user
  // has been told; either way this process ends without a window or an
  // engine. Primary: this process is the instance and holds its profile; a
  // later start then brings this one's main window forward.
  virtual InstanceStart hand_over_to_running_instance() = 0;
  // Brings the main window to the front, restored if minimised, for the
  // user's action elsewhere (a click on one of the program's notifications).
  // `activation_token` is the desktop's token for that action where it sent
  // one (freedesktop startup notification or xdg-activation); without it the
  // platform goes by the user's last input. Nothing before the window opens.
  virtual void present_main_window(std::string_view activation_token) = 0;
  // Runs the event loop until the main window is closed.
  virtual void run() = 0;
};

// The platform's host (defined in host/linux or host/windows).
Expected<std::unique_ptr<EngineHost>> create_engine_host(EngineOptions options);

}  // namespace zentario::host
