#include "host/linux/load_recovery.h"

#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/log.h"
#include "host/linux/recovery_message.h"
#include "host/linux/web_view.h"
#include "host/navigation_hand_off.h"
#include "host/recovery_page.h"

namespace zentario::host::linux {

std::optional<LoadFailure> classify_load_error(const GError& error, bool network_available) {
  if (error.domain == WEBKIT_POLICY_ERROR || error.domain == WEBKIT_DOWNLOAD_ERROR ||
      error.domain == WEBKIT_PLUGIN_ERROR)
    return std::nullopt;
  // The engine's own stops (a newer load, a stop) come as its own error.
  if (error.domain == WEBKIT_NETWORK_ERROR && error.code == WEBKIT_NETWORK_ERROR_CANCELLED)
    return std::nullopt;
  if (!network_available) return LoadFailure::Offline;
  if (error.domain == G_RESOLVER_ERROR) return LoadFailure::NameNotResolved;
  if (error.domain == G_TLS_ERROR) return LoadFailure::Certificate;
  if (error.domain == G_IO_ERROR) {
    switch (error.code) {
      case G_IO_ERROR_TIMED_OUT:
      // The network library giving up on a server that never answers (a TLS
      // handshake left hanging ends this way after a few seconds).
      case G_IO_ERROR_CANCELLED:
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

std::optional<int> refused_tunnel_status(std::string_view address, int status,
                                         std::size_t header_count) {
  // A server's answer over TLS always brings headers of its own; the
  // proxy's refusal comes before any TLS and brings none.
  if (!address.starts_with("https:") || status < 400 || header_count != 0) return std::nullopt;
  return status;
}

namespace {

constexpr char kRecoveryKey[] = "zentario-load-recovery";

bool is_network_address(const char* address) {
  const std::string_view text = address != nullptr ? address : "";
  return text.starts_with("https:") || text.starts_with("http:");
}

// A failed load of an address the window does not keep (the navigation
// gate hands it on and keeps the page that is shown): nothing to recover.
bool left_the_window(WebKitWebView* view, const char* failing_address) {
  const GtkWebView* web_view = GtkWebView::from_view(view);
  return failing_address != nullptr && web_view != nullptr &&
         navigation_refused(web_view->hooks(), failing_address);
}

std::size_t header_count(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return 0;
  std::size_t count = 0;
  SoupMessageHeadersIter iterator;
  soup_message_headers_iter_init(&iterator, headers);
  const char* name = nullptr;
  const char* value = nullptr;
  while (soup_message_headers_iter_next(&iterator, &name, &value)) ++count;
  return count;
}

// One per web view, owned by the view.
class Recovery {
 public:
  Recovery(WebKitWebView* view, std::chrono::milliseconds slow_first_load)
      : view_(view),
        monitor_(g_network_monitor_get_default()),
        machine_(slow_first_load),
        message_(view, [this] { pressed(); }) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(guarded<on_decide_policy>), this);
    g_signal_connect(view, "load-changed", G_CALLBACK(guarded<on_load_changed>), this);
    g_signal_connect(view, "load-failed", G_CALLBACK(guarded<on_load_failed>), this);
    g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(guarded<on_tls_failed>), this);
    g_signal_connect(view, "authenticate", G_CALLBACK(guarded<on_authenticate>), this);
    g_signal_connect(view, "web-process-terminated", G_CALLBACK(guarded<on_process_terminated>),
                     this);
    g_signal_connect(view, "notify::is-web-process-responsive",
                     G_CALLBACK(guarded<on_responsive_changed>), this);
    g_signal_connect(view, "destroy", G_CALLBACK(guarded<on_destroy>), this);
    // The network as it is now; only a later change to available acts.
    machine_.network_changed(g_network_monitor_get_network_available(monitor_) != FALSE);
    monitor_handler_ = g_signal_connect(monitor_, "network-changed",
                                        G_CALLBACK(guarded<on_network_changed>), this);
  }
  ~Recovery() { stop(); }

  GtkWidget* frame() const { return message_.frame(); }
  Recovery(const Recovery&) = delete;
  Recovery& operator=(const Recovery&) = delete;

 private:
  // The view is going: nothing may reach it from the timers or the monitor.
  void stop() {
    cancel_retry();
    if (slow_source_ != 0) g_source_remove(slow_source_);
    slow_source_ = 0;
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
    if (step.hide_message) {
      log_line("taking the window's own message away");
      message_.hide();
    }
    if (step.show_page) show_page(*step.show_page, step.http_status, step.retrying);
    if (step.show_message) show_message(*step.show_message);
    if (step.load) load();
    if (step.retry_after) {
      cancel_retry();
      retry_source_ =
          g_timeout_add(static_cast<guint>(step.retry_after->count()), guarded<on_retry>, this);
    }
    if (step.check_slow_after && slow_source_ == 0) {
      slow_source_ = g_timeout_add(static_cast<guint>(step.check_slow_after->count()),
                                   guarded<on_slow_check>, this);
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

  void show_message(LoadFailure failure) {
    const FailureText text = describe_failure(failure);
    log_line("showing the window's own message: " + text.title);
    message_.show(text);
  }

  void load() {
    builtin_loading_ = false;
    if (address_.empty()) {
      webkit_web_view_reload(view_);
    } else {
      webkit_web_view_load_uri(view_, address_.c_str());
    }
  }

  void pressed() {
    if (view_ == nullptr) return;
    // A first load still on its way has failed nothing: it is the address
    // the view is loading that starts over.
    if (address_.empty()) remember_current();
    log_line("trying again, as asked");
    apply(machine_.try_again());
  }

  // The address to load again: the page that was showing, unless it is the
  // built-in one (whose failed address is already kept).
  void remember_current() {
    const char* current = webkit_web_view_get_uri(view_);
    if (is_network_address(current)) address_ = current;
  }

  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
      return recovery->decide_response(view, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (address == nullptr || !is_recovery_action(address)) return FALSE;
    webkit_policy_decision_ignore(decision);
    recovery->pressed();
    return TRUE;
  }

  // The main frame's answer has come. A proxy's refusal of the tunnel is a
  // failed load; anything else goes on to the other handlers.
  gboolean decide_response(WebKitWebView* view, WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return FALSE;
    machine_.answered();
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    const char* address = webkit_uri_response_get_uri(response);
    if (address == nullptr || left_the_window(view, address)) return FALSE;
    const std::optional<int> refused = refused_tunnel_status(
        address, static_cast<int>(webkit_uri_response_get_status_code(response)),
        header_count(response));
    if (!refused) return FALSE;
    log_line(std::string("loading ") + address + " failed: the proxy refused the tunnel (" +
             std::to_string(*refused) + ")");
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
    address_ = address;
    apply(machine_.load_failed(LoadFailure::ProxyRefused, *refused));
    return TRUE;
  }

  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
      recovery->apply(recovery->machine_.load_started());
      return;
    }
    if (event != WEBKIT_LOAD_COMMITTED) return;
    const char* address = webkit_web_view_get_uri(view);
    if (recovery->builtin_loading_ && !is_network_address(address)) {
      recovery->builtin_loading_ = false;
      log_line("the built-in page shows");
      recovery->machine_.page_shown();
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

  // A sign-in request (the server's, or a proxy's) is an answer: the
  // engine's own sign-in dialog shows, and the window's message must not
  // cover it. The engine's handler runs on.
  static gboolean on_authenticate(WebKitWebView* /*view*/, WebKitAuthenticationRequest* request,
                                  gpointer self) {
    log_line(webkit_authentication_request_is_for_proxy(request) ? "the proxy asks for a sign-in"
                                                                 : "the server asks for a sign-in");
    static_cast<Recovery*>(self)->machine_.answered();
    return FALSE;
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
    if (!recovery->machine_.failed()) recovery->remember_current();
    webkit_web_view_terminate_web_process(view);
    recovery->process_ended(true);
  }

  void process_ended(bool hung) {
    if (view_ == nullptr) return;
    if (!machine_.failed()) remember_current();
    apply(machine_.process_ended(hung));
  }

  static void on_network_changed(GNetworkMonitor* /*monitor*/, gboolean available, gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    const RecoveryStep step = recovery->machine_.network_changed(available != FALSE);
    if (step.load) log_line("the network is back; loading again");
    recovery->apply(step);
  }

  static gboolean on_retry(gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    recovery->retry_source_ = 0;
    recovery->apply(recovery->machine_.retry_due());
    return G_SOURCE_REMOVE;
  }

  static gboolean on_slow_check(gpointer self) {
    auto* recovery = static_cast<Recovery*>(self);
    recovery->slow_source_ = 0;
    recovery->apply(recovery->machine_.slow_check_due());
    return G_SOURCE_REMOVE;
  }

  static void on_destroy(GtkWidget* /*view*/, gpointer self) {
    static_cast<Recovery*>(self)->stop();
  }

  WebKitWebView* view_;
  GNetworkMonitor* monitor_;  // the process's default monitor, not owned
  gulong monitor_handler_ = 0;
  guint retry_source_ = 0;
  guint slow_source_ = 0;
  LoadRecovery machine_;
  RecoveryMessage message_;
  std::string address_;
  bool builtin_loading_ = false;
};

}  // namespace

GtkWidget* connect_load_recovery(WebKitWebView* view, std::chrono::milliseconds slow_first_load) {
  auto* recovery = new Recovery(view, slow_first_load);
  g_object_set_data_full(G_OBJECT(view), kRecoveryKey, recovery,
                         [](gpointer state) { delete static_cast<Recovery*>(state); });
  return recovery->frame();
}

}  // namespace zentario::host::linux
