// The main window's page-script list, in its fixed order. The engine host
// puts its own `ipc` script in front of all of these.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"
#include "host/web_view.h"

namespace zentario {

// A module's script runs in a function of its own, so its names stay private.
std::string wrap_module_script(std::string_view script);

// The command bridge's scripts, then each module's script (wrapped, in
// registration order; modules without one are skipped), then the window's
// own script (skipped when empty, registered for the main frame).
std::vector<host::PageScript> assemble_page_scripts(
    const std::vector<std::string>& bridge_scripts,
    const std::vector<std::shared_ptr<bridge::Module>>& modules, std::string_view window_script);

}  // namespace zentario
