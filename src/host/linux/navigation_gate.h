// Puts the web view's top-level navigations before the navigation hook, and
// refuses new-window requests.
//
// WebKitGTK does not say whether a navigation action targets the main frame or
// a child frame, and while a main-frame load starts the view still reports the
// address of the page that is shown. So network navigations (http, https) are
// decided at the response stage (main frame's main resource, final address
// after redirects) or, when they fail before any answer (a refused
// certificate, a reset connection), at their failure, where the engine's error
// page is suppressed: the page that was shown stays, untouched. Navigations to
// every other scheme never get that far and are decided at the action stage,
// whatever frame they target.
#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace zentario::host::linux {

class GtkWebView;

// True for the schemes whose main-frame loads reach the response stage.
bool decided_at_response(std::string_view address);

void connect_navigation_gate(WebKitWebView* view, GtkWebView* web_view);

}  // namespace zentario::host::linux
