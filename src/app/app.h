// The application: everything the program is made of, assembled at start-up
// in a fixed order and kept for the life of the process. It is the only
// holder of program-wide state.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/expected.h"
#include "bridge/bridge.h"
#include "bridge/module.h"
#include "bridge/worker_pool.h"
#include "config/fixed_config.h"
#include "host/engine_host.h"
#include "opener/external_opener.h"
#include "shell/shell_modules.h"

namespace zentario {

class Application {
 public:
  // Called once inside the event loop; an error is fatal.
  using SetupStep = std::function<Expected<void>(Application&)>;
  // Makes a feature module once the configuration exists (at build time).
  using ModuleFactory = std::function<std::unique_ptr<bridge::Module>(Application&)>;

  Application() = default;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up: invoke key, feature modules (opener, then notifications), setup
  // step, fixed configuration, build, event loop. Returns the exit status
  // once the main window has closed; every failure before that is fatal and
  // does not return.
  int run();

  // Valid once run() has made them; the setup step and the modules read them.
  const std::string& invoke_key() const { return invoke_key_; }
  const config::FixedConfig& config() const { return *config_; }
  host::EngineHost& host() { return *host_; }
  const bridge::Bridge& command_bridge() const { return *bridge_; }
  bridge::TaskRunner& workers() { return *workers_; }

  // The hooks the main window's web view gets: the command bridge's, the
  // navigation policy with the external opener, and the file-drop events.
  host::WebViewHooks main_window_hooks();
  // The setup step hands over the main window once it is open.
  void attach_main_window(std::shared_ptr<host::WebView> view);

 private:
  void register_module(ModuleFactory factory);
  void build();

  std::string invoke_key_;
  std::vector<ModuleFactory> feature_modules_;  // registration order
  SetupStep setup_;
  std::optional<config::FixedConfig> config_;
  std::unique_ptr<host::EngineHost> host_;
  std::shared_ptr<opener::ExternalOpener> opener_;
  std::unique_ptr<bridge::WorkerPool> workers_;
  modules::ShellModules shell_;
  std::unique_ptr<bridge::Bridge> bridge_;
  std::shared_ptr<host::WebView> main_view_;
};

}  // namespace zentario
