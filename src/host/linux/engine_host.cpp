// The Linux engine host: GTK 3 with WebKitGTK, one main window.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/failure.h"
#include "base/files.h"
#include "host/engine_host.h"
#include "host/linux/activation_token.h"
#include "host/linux/cache_folder.h"
#include "host/linux/engine_context.h"
#include "host/linux/main_window.h"
#include "host/linux/native_window.h"
#include "host/linux/render_path.h"
#include "host/linux/single_instance.h"
#include "host/linux/ui_dispatcher.h"
#include "host/profile_folder.h"
#include "host/profile_lock.h"
#include "host/single_instance.h"
#include "host/window_placement_file.h"

namespace zentario::host {

namespace {

void on_web_view_destroyed(GtkWidget*, gpointer native) {
  static_cast<NativeWindow*>(native)->web_view = nullptr;
}

class GtkEngineHost final : public EngineHost {
 public:
  GtkEngineHost(EngineOptions options, RenderPath render_path,
                std::optional<linux::TrustedHostCertificate> trusted, std::string startup_token)
      : options_(std::move(options)),
        render_path_(render_path),
        trusted_(std::move(trusted)),
        startup_token_(std::move(startup_token)),
        loop_(g_main_loop_new(nullptr, FALSE)) {}
  ~GtkEngineHost() override {
    window_.reset();  // the widgets go before the web view handle they call into
  }
  GtkEngineHost(const GtkEngineHost&) = delete;
  GtkEngineHost& operator=(const GtkEngineHost&) = delete;

  UiDispatcher& dispatcher() override { return dispatcher_; }

  Expected<std::shared_ptr<WebView>> open_main_window(WindowOptions options) override {
    if (window_)
      return make_error("a window with the label \"" + options.label + "\" already exists");
    if (!context_) {
      auto profile = prepare_profile_folder(g_get_user_data_dir(), options_.application_identifier);
      if (!profile) return make_error(profile.error());
      profile_ = *profile;
      context_ = linux::create_web_context(
          profile_, linux::engine_cache_folder(options_.application_identifier),
          trusted_ ? &*trusted_ : nullptr);
    }
    GtkApplication* application = instance_ ? instance_->application() : nullptr;
    window_ = std::make_unique<linux::MainWindow>(
        context_.get(), application, render_path_, std::move(options),
        load_window_placement(profile_), [this] {
          window_closed_ = true;
          native_ = NativeWindow{};
          save_window_placement(profile_, window_->placement());
          g_main_loop_quit(loop_.get());
        });
    native_.window = window_->window();
    native_.web_view = GTK_WIDGET(window_->web_view()->view());
    // Asked for before the window existed (a start racing this one, the
    // desktop's activation that started this process).
    if (pending_presentation_) {
      present_main_window(*pending_presentation_);
      pending_presentation_.reset();
    }
    g_signal_connect(native_.web_view, "destroy", G_CALLBACK(guarded<on_web_view_destroyed>),
                     &native_);
    return std::shared_ptr<WebView>(window_->web_view());
  }

  NativeWindow* native_main_window() override {
    return native_.window != nullptr ? &native_ : nullptr;
  }

  InstanceStart hand_over_to_running_instance() override {
    instance_ = std::make_unique<linux::SessionBusInstance>(
        options_.application_identifier, startup_token_,
        [this](const std::string& token) { present_main_window(token); });
    // The profile is locked before anything of the engine starts. A folder
    // that cannot be made leaves the lock untried; opening the window then
    // fails on it as it would have.
    const auto profile =
        prepare_profile_folder(g_get_user_data_dir(), options_.application_identifier);
    const std::string folder =
        profile ? *profile : files::join(g_get_user_data_dir(), options_.application_identifier);
    return claim_instance(*instance_, options_.product_name, options_.application_identifier,
                          folder, profile_lock_);
  }

  void present_main_window(std::string_view activation_token) override {
    if (!window_ || native_.window == nullptr) {
      if (!window_closed_) pending_presentation_ = std::string(activation_token);
      return;
    }
    linux::use_activation_token(gtk_widget_get_display(GTK_WIDGET(native_.window)),
                                activation_token);
    window_->present();
  }

  // The window may be opened from inside the loop (work posted before run()).
  void run() override {
    if (!window_closed_) g_main_loop_run(loop_.get());
  }

 private:
  EngineOptions options_;
  RenderPath render_path_;
  std::optional<linux::TrustedHostCertificate> trusted_;
  std::string startup_token_;
  linux::GlibDispatcher dispatcher_;
  glib::MainLoopPtr loop_;
  std::unique_ptr<linux::SessionBusInstance> instance_;
  std::optional<ProfileLock> profile_lock_;
  std::optional<std::string> pending_presentation_;
  std::string profile_;
  glib::ObjectPtr<WebKitWebContext> context_;
  std::unique_ptr<linux::MainWindow> window_;
  NativeWindow native_;
  bool window_closed_ = false;
};

}  // namespace

Expected<std::unique_ptr<EngineHost>> create_engine_host(EngineOptions options) {
  // Decided before anything of the engine starts.
  const RenderPath render_path = linux::prepare_render_path();
  // The desktop knows the window by these: its Wayland app_id and both parts
  // of its X11 WM_CLASS are the application identifier, the name of the
  // installed desktop entry. The name is read as the display opens; the
  // class, which opening it sets from the name (capitalised), when the
  // window is made.
  g_set_prgname(options.application_identifier.c_str());
  // Before GTK reads the environment.
  std::string startup_token = linux::take_startup_token();
  if (!gtk_init_check(nullptr, nullptr)) return make_error("cannot open the display");
  gdk_set_program_class(options.application_identifier.c_str());
  std::optional<linux::TrustedHostCertificate> trusted;
  if (options.trusted_certificate) {
    auto certificate = linux::load_certificate(options.trusted_certificate->pem_file);
    if (!certificate) return make_error(certificate.error());
    trusted =
        linux::TrustedHostCertificate{options.trusted_certificate->host, std::move(*certificate)};
  }
  return std::unique_ptr<EngineHost>(std::make_unique<GtkEngineHost>(
      std::move(options), render_path, std::move(trusted), std::move(startup_token)));
}

}  // namespace zentario::host
