// The main window's page-script list, in its fixed order. The engine host
// puts its own `ipc` script in front of all of these.
#pragma once

#include <string_view>
#include <vector>

#include "bridge/bridge.h"
#include "host/web_view.h"

namespace zentario {

// The command bridge's scripts with the modules' scripts (in registration
// order), then the window's own script, registered for the main frame
// (skipped when empty).
std::vector<host::PageScript> main_window_page_scripts(const bridge::Bridge& bridge,
                                                       std::string_view window_label,
                                                       std::string_view window_script);

}  // namespace zentario
