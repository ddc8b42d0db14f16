// The built-in page shown in place of the application when it cannot be
// loaded: the product's name and icon, the reason in plain words and one
// button. It runs with no rights of its own: its button only navigates to
// kRecoveryAction, which the engine host intercepts.
#pragma once

#include <string>
#include <string_view>

#include "host/load_recovery.h"

namespace zentario::host {

// The address the page's button navigates to. Its scheme is the program's
// own and no network load ever starts for it.
inline constexpr std::string_view kRecoveryAction = "zentario-recovery:try-again";

// True for a navigation to kRecoveryAction.
bool is_recovery_action(std::string_view address);

// The page's HTML for `text`, with the icon (PNG bytes) as a data: URL.
std::string render_recovery_page(const FailureText& text, std::string_view icon_png);

// The same with the program's own icon.
std::string render_recovery_page(const FailureText& text);

}  // namespace zentario::host
