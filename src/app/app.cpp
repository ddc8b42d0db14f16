#include "app/app.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "app/download_notice.h"
#include "app/invoke_key.h"
#include "app/main_window_options.h"
#include "base/fatal.h"
#include "base/log.h"
#include "config/build_settings.h"
#include "navigation/navigation_policy.h"
#include "notifications/notification_module.h"
#include "notifications/platform.h"
#include "notifications/toast_identity.h"
#include "notifications/window_presenting_poster.h"
#include "opener/opener_module.h"
#include "shell/app_module.h"
#include "shell/platform_backends.h"

namespace zentario {
namespace {

config::FixedConfig::Sources configuration_sources() {
  config::FixedConfig::Sources sources;
  sources.default_window_icon = [] { return config::load_default_window_icon(); };
  // The remote pattern names the application host with its port, if any.
  sources.access_list = [](const url::Url& frontend) {
    return config::make_access_list(frontend.js_host());
  };
  return sources;
}

// Demo builds trust the demo server's own certificate for the application
// host, and nothing else; production builds carry no such trust.
std::optional<host::TrustedCertificate> trusted_certificate(const config::FixedConfig& config) {
  if (config::build::kDemoCertificateFile.empty()) return std::nullopt;
  return host::TrustedCertificate{config.frontend_address().hostname(),
                                  std::string(config::build::kDemoCertificateFile)};
}

}  // namespace

int Application::run() {
  auto key = make_invoke_key();
  if (!key) fatal_exit(fatal_message(FatalFailure::Build, key.error()));
  invoke_key_ = std::move(*key);

  // The construction is shallow (a URL parse and one URL-pattern compile,
  // both iterative), so it runs on the main thread's own stack.
  auto config = config::FixedConfig::build(configuration_sources());
  if (!config) fatal_exit(fatal_message(FatalFailure::Build, config.error()));
  config_.emplace(std::move(*config));

  host::EngineOptions options;
  options.application_identifier = config_->identifier();
  options.product_name = config_->product_name();
  options.trusted_certificate = trusted_certificate(*config_);
  auto engine = host::create_engine_host(std::move(options));
  if (!engine) fatal_exit(fatal_message(FatalFailure::Build, engine.error()));
  host_ = std::move(*engine);
  // A second start only brings the first one's window forward, or says why
  // it could not.
  switch (host_->hand_over_to_running_instance()) {
    case host::InstanceStart::Primary:
      break;
    case host::InstanceStart::HandedOver:
      return 0;
    case host::InstanceStart::Refused:
      return 1;
  }

  opener_ = opener::create_system_opener();
  workers_ = std::make_unique<bridge::WorkerPool>();
  // Every notification of the program, the page's and the download notices:
  // a click brings the window forward before it goes on.
  toast_poster_ = std::make_shared<notifications::WindowPresentingPoster>(
      notifications::make_system_toast_poster(config_->product_name()), host_->dispatcher(),
      [host = host_.get()](const std::string& token) { host->present_main_window(token); });

  // The feature modules (opener, then notifications), then the window
  // shell's own; the page scripts follow this order.
  std::vector<std::unique_ptr<bridge::Module>> modules;
  modules.push_back(std::make_unique<opener::OpenerModule>(opener_));
  modules.push_back(notifications::NotificationModule::create(
      config_->product_name(), config_->identifier(), toast_poster_, *workers_));
  modules.push_back(std::make_unique<shell::AppModule>(shell::AppInfo{
      config_->product_name(), config_->version_text(), config_->identifier(), std::nullopt}));
  shell_ = shell::make_shell_modules(config_->identifier(), *workers_);
  for (auto& module : shell_.modules) modules.push_back(std::move(module));
  shell_.modules.clear();

  bridge_ = std::make_unique<bridge::Bridge>(config_->access_list(), invoke_key_,
                                             config_->frontend_address(), std::move(modules));

  // The window opens once the loop is running.
  host_->dispatcher().post([this] {
    if (auto opened = open_main_window(); !opened) {
      fatal_exit(fatal_message(FatalFailure::Setup, opened.error()));
    }
  });
  host_->run();
  return 0;
}

Expected<void> Application::open_main_window() {
  auto options = main_window_options(*config_, *bridge_);
  options.hooks = main_window_hooks();
  auto view = host_->open_main_window(std::move(options));
  if (!view) return make_error(view.error());
  main_view_ = std::move(*view);
  host::NativeWindow* window = host_->native_main_window();
  shell_.window->attach(shell::make_window_backend(window), shell::make_menu_presenter(window));
  return {};
}

host::WebViewHooks Application::main_window_hooks() {
  host::WebViewHooks hooks;
  bridge_->install_hooks(hooks);
  const navigation::NavigationPolicy policy(config_->frontend_address(),
                                            config::build::kSupabaseHostSuffix);
  hooks.navigation = [policy](const url::Url& target) { return policy.decide(target); };
  // Opening outside the window is fire-and-forget: a refusal is dropped.
  hooks.hand_off = [opener = opener_](const std::string& target) { (void)opener->open(target); };
  hooks.new_window = [policy](const std::string& address) {
    return policy.decide_new_window(address);
  };
  hooks.drag = [events = shell_.events](const host::DragEvent& drag) {
    shell::emit_drag_event(*events, drag);
  };
  // A new document starts without the images and menus only the old one's
  // numbers kept; what the window still shows stays.
  hooks.document_started = [bridge_started = std::move(hooks.document_started),
                            resources = shell_.resources](std::shared_ptr<host::WebView> view) {
    if (bridge_started) bridge_started(view);
    resources->release_unused();
  };
  hooks.download_started = [this](const host::RunningDownload& running) {
    announce_running_download(running);
  };
  hooks.download_finished = [this](const host::DownloadOutcome& outcome) {
    announce_download(outcome);
  };
  return hooks;
}

notifications::ToastPoster& Application::download_poster() {
  // The identity is found with the first notice: only the Linux host reports
  // downloads.
  if (!toast_identity_) {
    if (auto folder = notifications::executable_folder())
      toast_identity_ = notifications::toast_identity(*folder, config_->identifier());
  }
  return *toast_poster_;
}

void Application::announce_running_download(const host::RunningDownload& running) {
  notifications::ToastPoster& poster = download_poster();
  notifications::ToastRequest request = running_download_toast(running);
  request.identity = toast_identity_;
  // Cancel comes once the window is forward; the transfer stops after it.
  poster.post(std::move(request), [&dispatcher = host_->dispatcher(),
                                   cancel = running.cancel](notifications::ToastOutcome chosen) {
    if (chosen.kind == notifications::ToastOutcome::Kind::Activated &&
        chosen.argument == kCancelDownloadAction)
      dispatcher.post(cancel);
  });
}

void Application::announce_download(const host::DownloadOutcome& outcome) {
  if (outcome.end == host::DownloadEnd::Failed)
    log_line("download of " + outcome.name + " failed: " + outcome.detail);
  auto notice = download_notice(outcome);
  if (!notice) {
    // The running notice of a cancelled download goes.
    if (outcome.id != 0) toast_poster_->withdraw(download_tag(outcome.id));
    return;
  }
  notifications::ToastPoster& poster = download_poster();
  notifications::ToastRequest request;
  request.title = std::move(notice->title);
  request.body = std::move(notice->body);
  request.sound = "Default";
  request.identity = toast_identity_;
  request.watched = !notice->folder_address.empty();
  if (outcome.id != 0) request.tag = download_tag(outcome.id);
  // The click comes on the user-interface thread once the window is forward;
  // the folder opens after it.
  auto posted = poster.post(
      std::move(request),
      [&dispatcher = host_->dispatcher(), opener = opener_,
       folder = std::move(notice->folder_address)](notifications::ToastOutcome shown) {
        if (shown.kind != notifications::ToastOutcome::Kind::Activated || folder.empty()) return;
        dispatcher.post([opener, folder] { (void)opener->open(folder); });
      });
  if (!posted) log_line("a download notice could not be shown: " + posted.error());
}

}  // namespace zentario
