#include "host/linux/navigation_gate.h"

#include <optional>

#include "base/failure.h"
#include "host/linux/web_view.h"
#include "host/navigation_hand_off.h"
#include "url/url.h"

namespace zentario::host::linux {

namespace {

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  const auto& web_view = *static_cast<const GtkWebView*>(data);
  const auto ignore = [decision] { webkit_policy_decision_ignore(decision); };
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* address =
          webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      if (address == nullptr || decided_at_response(address)) return FALSE;
      return cancel_refused_navigation(web_view.hooks(), address, ignore);
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision))
        return FALSE;
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      // The response's address is the final one, after every redirect.
      const char* address = webkit_uri_response_get_uri(response);
      if (address == nullptr) return FALSE;
      return cancel_refused_navigation(web_view.hooks(), address, ignore);
    }
    default:
      return FALSE;
  }
}

// A decision whose handling failed (no memory for a long address) is
// refused: nothing the gate could not check loads.
gboolean refuse_decision(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                         WebKitPolicyDecisionType /*type*/, gpointer /*data*/) noexcept {
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// Stopped by the gate (ignored at the response stage) or replaced by a later
// navigation: nothing failed that the user should hear of twice.
bool stopped_on_purpose(const GError* error) {
  return g_error_matches(error, WEBKIT_POLICY_ERROR,
                         WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

// A main-frame load that failed before its answer reached the response stage
// (refused certificate, reset connection, an address the network cannot
// take). If the hook refuses its address, it is handed on here, and the
// engine's error page, which would replace the page that is shown, is not
// loaded. Other failures go on to the engine and any later handler.
gboolean on_load_failed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/,
                        const char* failing_address, GError* error, gpointer data) {
  const auto& web_view = *static_cast<const GtkWebView*>(data);
  if (failing_address == nullptr) return FALSE;
  if (stopped_on_purpose(error)) return navigation_refused(web_view.hooks(), failing_address);
  return cancel_refused_navigation(web_view.hooks(), failing_address, nullptr);
}

// Refuses every new-window request that gets past the policy stage
// (window.open from a user gesture goes straight here).
GtkWidget* on_create(WebKitWebView* /*view*/, WebKitNavigationAction* /*action*/,
                     gpointer /*data*/) {
  return nullptr;
}

}  // namespace

bool decided_at_response(std::string_view address) {
  std::optional<url::Url> parsed = url::Url::parse(address);
  if (!parsed) return false;
  return parsed->scheme() == "http" || parsed->scheme() == "https";
}

void connect_navigation_gate(WebKitWebView* view, GtkWebView* web_view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK((guarded<on_decide_policy, refuse_decision>)),
                   web_view);
  g_signal_connect(view, "load-failed", G_CALLBACK(guarded<on_load_failed>), web_view);
  g_signal_connect(view, "create", G_CALLBACK(guarded<on_create>), web_view);
}

}  // namespace zentario::host::linux
