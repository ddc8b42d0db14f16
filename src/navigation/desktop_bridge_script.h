// The window's own page script (desktop_bridge.js), ready to install.
#pragma once

#include <string>

namespace zentario::navigation {

// The script with the hand-off schemes filled in.
std::string desktop_bridge_script();

}  // namespace zentario::navigation
