// The engine's reasons for a failed main-frame load, in the recovery rules'
// words (host/load_recovery.h).
#pragma once

#include <optional>

#include "host/load_recovery.h"
#include "host/windows/webview2_abi.h"

namespace zentario::host::windows {

// nullopt for a navigation that was cancelled (by the host's own policy, or
// left for another one): the page that was shown stays.
std::optional<LoadFailure> classify_web_error(webview2::COREWEBVIEW2_WEB_ERROR_STATUS status);

}  // namespace zentario::host::windows
