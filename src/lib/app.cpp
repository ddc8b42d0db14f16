#include "lib/app.h"

#include "config/build_settings.h"
#include "lib/fatal.h"
#include "lib/invoke_key.h"
#include "lib/main_window.h"

namespace zentario {
namespace {

config::FixedConfig::Sources configuration_sources() {
  config::FixedConfig::Sources sources;
  sources.default_window_icon = [] { return config::load_default_window_icon(); };
  return sources;
}

// Demo builds trust the demo server's own certificate for the application
// host, and nothing else; production builds carry no such trust.
std::optional<host::TrustedCertificate> trusted_certificate(const config::FixedConfig& config) {
  if (config::build::kDemoCertificateFile.empty()) return std::nullopt;
  return host::TrustedCertificate{config.frontend_address().hostname(),
                                  std::filesystem::path(config::build::kDemoCertificateFile)};
}

}  // namespace

int Application::run() {
  auto key = make_invoke_key();
  if (!key) fatal_exit(fatal_message(FatalFailure::Build, key.error()));
  invoke_key_ = std::move(*key);

  // Feature modules, in this order: the external opener, then notifications.

  setup_ = setup_main_window;

  // The construction is shallow (no recursion deeper than the URL parser's
  // fixed steps), so it runs on the main thread's own stack.
  auto config = config::FixedConfig::build(configuration_sources());
  if (!config) fatal_exit(fatal_message(FatalFailure::Build, config.error()));
  config_.emplace(std::move(*config));

  build();

  // The setup step runs once the loop is running.
  host_->dispatcher().post([this] {
    if (auto created = setup_(*this); !created) {
      fatal_exit(fatal_message(FatalFailure::Setup, created.error()));
    }
  });
  host_->run();
  return 0;
}

void Application::register_module(std::shared_ptr<bridge::Module> module) {
  modules_.push_back(std::move(module));
}

void Application::build() {
  host::EngineOptions options;
  options.application_identifier = config_->identifier();
  options.trusted_certificate = trusted_certificate(*config_);
  auto engine = host::create_engine_host(std::move(options));
  if (!engine) fatal_exit(fatal_message(FatalFailure::Build, engine.error()));
  host_ = std::move(*engine);
}

std::vector<std::string> Application::bridge_page_scripts() const { return {}; }

host::WebViewHooks Application::main_window_hooks() { return {}; }

}  // namespace zentario
