// Applies the window's recovery rules (host/load_recovery.h) to a
// WebKitWebView: failed main-frame loads, TLS failures, a proxy's refusal and
// 5xx first loads show the built-in page; a timer, the network monitor and
// the page's button load the application again; a web process that dies or
// hangs is restarted within the rules' bound, after which the window shows
// its own message; a first load with no answer gets that message too.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

#include "host/load_recovery.h"

namespace zentario::host::linux {

// What a main-frame load error means for the user; nullopt for loads that
// were stopped on purpose (cancelled, refused by policy, turned into a
// download), which keep the page as it is.
std::optional<LoadFailure> classify_load_error(const GError& error, bool network_available);

// The proxy's status when a main-frame answer is a proxy refusing the
// tunnel rather than the server's: the engine's network library then gives
// the request the proxy's status (403, 502, 407 once its sign-in was
// declined) with no header and no body, which the engine cannot show and
// drops without an error. nullopt for an answer from the server.
std::optional<int> refused_tunnel_status(std::string_view address, int status,
                                         std::size_t header_count);

// Must be connected before any other "decide-policy" handler of the view, so
// the built-in page's button reaches it, and before the view has a parent.
// Lives as long as the view. Returns what the window holds in the view's
// place: the view in an overlay on which the window's own message shows.
GtkWidget* connect_load_recovery(WebKitWebView* view, std::chrono::milliseconds slow_first_load);

}  // namespace zentario::host::linux
