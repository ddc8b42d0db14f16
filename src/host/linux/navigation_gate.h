// Puts the web view's top-level navigations before the navigation hook, and
// refuses new-window requests.
//
// WebKitGTK does not say whether a navigation action targets the main frame or
// a child frame, only whether a response is the main frame's main resource.
// So network navigations (http, https) are decided at the response stage,
// main frame only, with the final address after redirects; navigations to
// every other scheme never reach that stage and are decided at the action
// stage, whatever frame they target.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace zentario::host::linux_host {

class WebViewGtk;

// True for the schemes whose main-frame loads reach the response stage.
bool decided_at_response(std::string_view address);

void connect_navigation_gate(WebKitWebView* view, WebViewGtk* web_view);

}  // namespace zentario::host::linux_host
