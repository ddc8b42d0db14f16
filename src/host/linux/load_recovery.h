// Applies the window's recovery rules (host/load_recovery.h) to a
// WebKitWebView: failed main-frame loads, TLS failures and 5xx first loads
// show the built-in page; a timer, the network monitor and the page's button
// load the application again; a web process that dies or hangs is reloaded
// once, and shown as failed when it happens again within a minute.
#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "host/load_recovery.h"

namespace zentario::host::linux {

// What a main-frame load error means for the user; nullopt for loads that
// were stopped on purpose (cancelled, refused by policy, turned into a
// download), which keep the page as it is.
std::optional<LoadFailure> classify_load_error(const GError& error, bool network_available);

// Must be connected before any other "decide-policy" handler of the view, so
// the built-in page's button reaches it. Lives as long as the view.
void connect_load_recovery(WebKitWebView* view);

}  // namespace zentario::host::linux
