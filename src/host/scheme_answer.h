// What every answer to the page's "ipc" scheme carries, so that page scripts
// of any origin can read it: access-control-allow-origin "*" and the outcome
// header exposed. The bridge sets the outcome header on a call's answer; the
// engine host's own answers (404, 413, 500) and the bridge's refusals are
// plain text without one.
#pragma once

#include <string>
#include <string_view>

#include "host/web_view.h"

namespace zentario::host {

// The header that says a call's outcome ("ok" or "error").
inline constexpr std::string_view kSchemeOutcomeHeader = "Zentario-Response";

Headers scheme_cors_headers();

// An answer with `text` as its plain-text body.
SchemeResponse plain_text_answer(int status, std::string text = {});

}  // namespace zentario::host
