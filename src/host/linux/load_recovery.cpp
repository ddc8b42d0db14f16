#include "host/linux/load_recovery.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "base/log.h"
#include "host/linux/web_view.h"
#include "host/navigation_hand_off.h"
#include "host/recovery_page.h"

namespace zentario::host::linux {

std::optional<LoadFailure> classify_load_error(const GError& error, bool network_available) {
  if (error.domain == WEBKIT_POLICY_ERROR || error.domain == WEBKIT_DOWNLOAD_ERROR ||
      error.domain == WEBKIT_PLUGIN_ERROR)
    return std::nullopt;
  if (error.domain == WEBKIT_NETWORK_ERROR && error.code == WEBKIT_NETWORK_ERROR_CANCELLED)
    return std::nullopt;
  if (error.domain == G_IO_ERROR && error.code == G_IO_ERROR_CANCELLED) return std::nullopt;
  if (!network_available) return LoadFailure::Offline;
  if (error.domain == G_RESOLVER_ERROR) return LoadFailure::NameNotResolved;
  if (error.domain == G_TLS_ERROR) return LoadFailure::Certificate;
  if (error.domain == G_IO_ERROR) {
    switch (error.code) {
      case G_IO_ERROR_TIMED_OUT:
        return LoadFailure::TimedOut;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
        return LoadFailure::Offline;
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_BROKEN_PIPE:  // also "connection closed"
      case G_IO_ERROR_NOT_CONNECTED:
      case G_IO_ERROR_PROXY_FAILED:
        return LoadFailure::HostUnreachable;
      default:
        return LoadFailure::Other;
    }
  }
  if (error.domain == WEBKIT_NETWORK_ERROR && error.code == WEBKIT_NETWORK_ERROR_TRANSPORT)
    return LoadFailure::HostUnreachable;
  return LoadFailure::Other;
}

namespace {

constexpr char kRecoveryKey[] = "zentario-load-recovery";

bool is_network_address(const char* address) {
  const std::string_view text = address != nullptr ? address : "";
  return text.starts_with("https:") || text.starts_with("http:");
}

// One per web view, owned by the view.
// A failed load of an address the window does not keep (the navigation
// gate hands it on and keeps the page that is shown): nothing to recover.
bool left_the_window(WebKitWebView* view, const char* failing_address) {
  const GtkWebView* web_view = GtkWebView::from_view(view);
  return failing_address != nullptr && web_view != nullptr &&
         navigation_refused(web_view->hooks(), failing_address);
}

class Recovery {
 public:
  explicit Recovery(WebKitWebView* view) : view_(view), monitor_(g_network_monitor_get_default()) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_tls_failed), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_terminated), this);
    g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(on_responsive_changed),
                     this);
    g_signal_connect(view, "destroy", G_CALLBACK(on_destroy), this);
    monitor_handler_ =
        g_signal_connect(monitor_, "network-changed", G_CALLBACK(on_network_changed), this);
  }
  ~Recovery() { stop(); }
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

 private:
  // The view is going: nothing may reach it from the timer or the monitor.
  void stop() {
    cancel_retry();
    if (monitor_handler_ != 0) g_signal_handler_disconnect(monitor_, monitor_handler_);
    monitor_handler_ = 0;
    view_ = nullptr;
  }

  void cancel_retry() {
    if (retry_source_ != 0) g_source_remove(retry_source_);
    retry_source_ = 0;
  }

  void apply(const RecoveryStep& step) {
    if (view_ == nullptr) return;
    if (step.cancel_retry) cancel_retry();
    if (step.show_page) show_page(*step.show_page, step.http_status, step.retrying);
    if (step.load) load();
    if (step.retry_after) {
      cancel_retry();
      retry_source_ = g_timeout_add(static_cast<guint>(step.retry_after->count()), on_retry, this);
    }
  }

  void show_page(LoadFailure failure, int http_status, bool retrying) {
    const FailureText text = describe_failure(failure, http_status, retrying);
    log_line("showing the built-in page: " + text.title);
    const std::string page = render_recovery_page(text);
    // No base address: the page is about:blank, an origin with no rights
    // (the bridge treats it as remote, its own policy allows no requests).
    builtin_loading_ = true;
    webkit_web_view_load_html(view_, page.c_str(), nullptr);
  }

  void load() {
    builtin_loading_ = false;
    if (address_.empty()) {
      webkit_web_view_reload(view_);
    } else {
      webkit_web_view_load_uri(view_, address_.c_str());
    }
  }

  // The address to load again: the page that was showing, unless it is the
  // built-in one (whose failed address is already kept).
  void remember_current() {
    const char* current = webkit_web_view_get_uri(view_);
    if (is_network_address(current)) address_ = current;
  }

  static gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (address == nullptr || !is_recovery_action(address)) return FALSE;
    webkit_policy_decision_ignore(decision);
    auto* recovery = static_cast<Recovery*>(self);
    if (recovery->machine_.failed()) log_line("trying again, as asked");
    recovery->apply(recovery->machine_.try_again());
    return TRUE;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* recovery = static_cast<Recovery*>(self);
    const char* address = webkit_web_view_get_uri(view);
    if (recovery->builtin_loading_ && !is_network_address(address)) {
      recovery->builtin_loading_ = false;
      return;
    }
    recovery->builtin_loading_ = false;
    int status = 0;
    if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
      if (WebKitURIResponse* response = webkit_web_resource_get_response(resource))
        status = static_cast<int>(webkit_uri_response_get_status_code(response));
    }
    if (status >= 500) recovery->remember_current();
    recovery->apply(recovery->machine_.committed(status));
  }

  static gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent /*event*/,
                                 const char* failing_address, GError* error, gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    if (error == nullptr || left_the_window(view, failing_address)) return FALSE;
    const bool online = g_network_monitor_get_network_available(recovery->monitor_) != FALSE;
    const std::optional<LoadFailure> failure = classify_load_error(*error, online);
    if (!failure) return FALSE;
    log_line(std::string("loading ") + (failing_address != nullptr ? failing_address : "") +
             " failed: " + error->message);
    if (is_network_address(failing_address)) recovery->address_ = failing_address;
    recovery->apply(recovery->machine_.load_failed(*failure));
    return TRUE;
  }

  // Never proceeds: the certificate is not trusted for this load, whatever
  // the user might be willing to accept.
  static gboolean on_tls_failed(WebKitWebView* view, const char* failing_address,
                                GTlsCertificate* /*certificate*/, GTlsCertificateFlags /*errors*/,
                                gpointer self) {
    // Still never proceeds: the engine then reports an ordinary failure.
    if (left_the_window(view, failing_address)) return FALSE;
    auto* recovery = static_cast<Recovery*>(self);
    log_line(std::string("the certificate of ") +
             (failing_address != nullptr ? failing_address : "") + " is not trusted");
    if (is_network_address(failing_address)) recovery->address_ = failing_address;
    recovery->apply(recovery->machine_.load_failed(LoadFailure::Certificate));
    return TRUE;
  }

  static void on_process_terminated(WebKitWebView* /*view*/,
                                    WebKitWebProcessTerminationReason reason, gpointer self) {
    // Ending it ourselves (a hung process) is handled where it is done.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
    log_line("the page's web process ended");
    auto* recovery = static_cast<Recovery*>(self);
    recovery->process_ended(false);
  }

  static void on_responsive_changed(WebKitWebView* view, GParamSpec* /*property*/, gpointer self) {
    if (webkit_web_view_get_is_web_process_responsive(view)) return;
    log_line("the page's web process stopped responding");
    auto* recovery = static_cast<Recovery*>(self);
    recovery->remember_current();
    webkit_web_view_terminate_web_process(view);
    recovery->process_ended(true);
  }

  void process_ended(bool hung) {
    if (view_ == nullptr) return;
    if (!machine_.failed()) remember_current();
    apply(machine_.process_ended(LoadRecovery::Clock::now(), hung));
  }

  static void on_network_changed(GNetworkMonitor* /*monitor*/, gboolean available, gpointer self) {
    if (!available) return;
    auto* recovery = static_cast<Recovery*>(self);
    recovery->apply(recovery->machine_.network_available());
  }

  static gboolean on_retry(gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    recovery->retry_source_ = 0;
    recovery->apply(recovery->machine_.retry_due());
    return G_SOURCE_REMOVE;
  }

  static void on_destroy(GtkWidget* /*view*/, gpointer self) {
    static_cast<Recovery*>(self)->stop();
  }

  WebKitWebView* view_;
  GNetworkMonitor* monitor_;  // the process's default monitor, not owned
  gulong monitor_handler_ = 0;
  guint retry_source_ = 0;
  LoadRecovery machine_;
  std::string address_;
  bool builtin_loading_ = false;
};

}  // namespace

void connect_load_recovery(WebKitWebView* view) {
  auto* recovery = new Recovery(view);
  g_object_set_data_full(G_OBJECT(view), kRecoveryKey, recovery,
                         [](gpointer state) { delete static_cast<Recovery*>(state); });
}

}  // namespace zentario::host::linux
