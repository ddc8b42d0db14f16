#include "host/linux/navigation_gate.h"

#include <optional>
#include <string>

#include "host/linux/web_view_gtk.h"
#include "url/url.h"

namespace zentario::host::linux_host {

namespace {

// One per web view, owned by the view (freed with it).
struct Gate {
  const WebViewGtk* web_view;
  // The main-frame load stopped (and handed on) as it started: its answer
  // may still reach the response stage, where it is dropped without a
  // second hand-off.
  std::string stopped;
};

// Asks the hook about one navigation; unparsable text is allowed unasked.
// A cancelled navigation's hand-off address is given on here.
bool cancel_by_hook(const WebViewGtk& web_view, const char* address) {
  const WebViewHooks& hooks = web_view.hooks();
  if (!hooks.navigation || address == nullptr) return false;
  std::optional<url::Url> target = url::Url::parse(address);
  if (!target) return false;
  NavigationVerdict verdict = hooks.navigation(*target);
  if (verdict.decision != NavigationDecision::Cancel) return false;
  if (!verdict.hand_off.empty() && hooks.hand_off) hooks.hand_off(verdict.hand_off);
  return true;
}

gboolean on_decide_policy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& gate = *static_cast<Gate*>(data);
  const auto& web_view = *gate.web_view;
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
      if (!cancel_by_hook(web_view, address)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision))
        return FALSE;
      WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
      // The response's address is the final one, after every redirect.
      const char* address = webkit_uri_response_get_uri(response);
      if (address != nullptr && !gate.stopped.empty() && gate.stopped == address) {
        gate.stopped.clear();
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      if (!cancel_by_hook(web_view, address)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// load-changed fires for the main frame only, as soon as its navigation
// starts and again at each redirect: the first point where a network
// navigation is known to be the main frame's. Stopping it there, before any
// answer, leaves the page that stays fully working; cancelling a main-frame
// navigation only at the response stage leaves that page's own requests
// hanging in this engine.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_REDIRECTED) return;
  auto& gate = *static_cast<Gate*>(data);
  const char* address = webkit_web_view_get_uri(view);
  if (address == nullptr || !decided_at_response(address)) return;
  if (!cancel_by_hook(*gate.web_view, address)) {
    gate.stopped.clear();
    return;
  }
  gate.stopped = address;
  webkit_web_view_stop_loading(view);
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

void connect_navigation_gate(WebKitWebView* view, WebViewGtk* web_view) {
  auto* gate = new Gate{web_view, {}};
  g_object_set_data_full(G_OBJECT(view), "zentario-navigation-gate", gate,
                         [](gpointer state) { delete static_cast<Gate*>(state); });
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), gate);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), gate);
  g_signal_connect(view, "create", G_CALLBACK(on_create), web_view);
}

}  // namespace zentario::host::linux_host
