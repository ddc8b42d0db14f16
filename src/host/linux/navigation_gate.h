// Puts the web view's top-level navigations before the navigation hook, and
// refuses new-window requests.
//
// WebKitGTK does not say whether a navigation action targets the main frame or
// a child frame. So network navigations (http, https) are decided once the
// main frame's load has started (load-changed, main frame only; again at each
// redirect) and stopped there, with the response stage (main frame's main
// resource, final address) as a safety net; navigations to every other scheme
// never get that far and are decided at the action stage, whatever frame they
// target.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace zentario::host::linux_host {

class WebViewGtk;

// True for the schemes whose main-frame loads reach the response stage.
bool decided_at_response(std::string_view address);

void connect_navigation_gate(WebKitWebView* view, WebViewGtk* web_view);

}  // namespace zentario::host::linux_host
