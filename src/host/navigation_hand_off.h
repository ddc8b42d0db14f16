// The step both engine hosts take for a top-level navigation: ask the
// window's navigation hook, and on a refusal cancel the navigation the
// engine's own way and hand the verdict's address on.
#pragma once

#include <functional>
#include <string_view>

#include "host/web_view.h"

namespace zentario::host {

// Asks the hook about a navigation to `address`; text that does not parse, and
// every address when there is no hook, is allowed unasked. On a refusal runs
// `cancel` first, then gives the verdict's hand-off address (if any) to the
// hand-off hook. Returns whether the navigation was refused.
bool cancel_refused_navigation(const WebViewHooks& hooks, std::string_view address,
                               const std::function<void()>& cancel);

// Whether the hook refuses a navigation to `address`; hands nothing on.
bool navigation_refused(const WebViewHooks& hooks, std::string_view address);

}  // namespace zentario::host
