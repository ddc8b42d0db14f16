// The application: everything the program is made of, assembled at start-up
// in a fixed order and kept for the life of the process. It is the only
// holder of program-wide state.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/module.h"
#include "config/fixed_config.h"
#include "host/engine_host.h"
#include "lib/expected.h"

namespace zentario {

class Application {
 public:
  // Called once inside the event loop; an error is fatal.
  using SetupStep = std::function<Expected<void>(Application&)>;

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
  // Feature modules, in registration order.
  const std::vector<std::shared_ptr<bridge::Module>>& modules() const { return modules_; }
  // Page scripts of the command bridge, installed before the modules' scripts.
  std::vector<std::string> bridge_page_scripts() const;
  // The hooks the main window's web view gets.
  host::WebViewHooks main_window_hooks();

  // The setup step hands over the main window's web view here.
  void attach_main_view(std::shared_ptr<host::WebView> view) { main_view_ = std::move(view); }

 private:
  void register_module(std::shared_ptr<bridge::Module> module);
  void build();

  std::string invoke_key_;
  std::vector<std::shared_ptr<bridge::Module>> modules_;
  SetupStep setup_;
  std::optional<config::FixedConfig> config_;
  std::unique_ptr<host::EngineHost> host_;
  std::shared_ptr<host::WebView> main_view_;
};

}  // namespace zentario
