// The application: everything the program is made of, assembled at start-up
// in a fixed order and kept for the life of the process. It is the only
// holder of program-wide state.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/expected.h"
#include "bridge/bridge.h"
#include "bridge/worker_pool.h"
#include "config/fixed_config.h"
#include "host/engine_host.h"
#include "notifications/toast_request.h"
#include "opener/external_opener.h"
#include "shell/shell_modules.h"

namespace zentario {

class Application {
 public:
  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up, in this order: invoke key, fixed configuration, engine host,
  // the one-instance check, opener, workers, modules, bridge, then the main
  // window once the event loop runs. Returns the exit status: 0 once the
  // main window has closed, or at once when another instance was running
  // (it has been brought to the front); 1 when a running instance could not
  // be reached or held the profile (the user has been told). Every failure
  // before that is fatal and does not return.
  int run();

 private:
  // The main window with its web view, loading the application address.
  Expected<void> open_main_window();
  // The hooks the main window's web view gets: the command bridge's, the
  // navigation policy with the external opener, and the file-drop events.
  host::WebViewHooks main_window_hooks();
  // Tells the user a download runs, with a Cancel button that stops it.
  void announce_running_download(const host::RunningDownload& running);
  // Tells the user a download ended, in place of the running notice; a click
  // on a finished one's notification opens its folder through the opener.
  void announce_download(const host::DownloadOutcome& outcome);
  notifications::ToastPoster& download_poster();

  std::string invoke_key_;
  std::optional<config::FixedConfig> config_;
  std::unique_ptr<host::EngineHost> host_;
  std::shared_ptr<opener::ExternalOpener> opener_;
  // The page's notifications and the download notices; after the host,
  // whose dispatcher and window its clicks use.
  std::shared_ptr<notifications::ToastPoster> toast_poster_;
  std::optional<std::string> toast_identity_;
  std::unique_ptr<bridge::WorkerPool> workers_;
  shell::ShellModules shell_;
  std::unique_ptr<bridge::Bridge> bridge_;
  std::shared_ptr<host::WebView> main_view_;
};

}  // namespace zentario
