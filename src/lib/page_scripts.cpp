/*
 * Builds the main window's page-script list in a fixed order: the bridge scripts as given, then
 * each module's non-empty script wrapped in its own function, then the window's script, the only
 * entry whose flag is true.
 */
#include "lib/page_scripts.h"

namespace zentario {

std::string wrap_module_script(std::string_view script) {
  // A script "x = 1" becomes "(function () { x = 1 })();".
  return "(function () { " + std::string(script) + " })();";
}

std::vector<host::PageScript> assemble_page_scripts(
    const std::vector<std::string>& bridge_scripts,
    const std::vector<std::shared_ptr<bridge::Module>>& modules, std::string_view window_script) {
  std::vector<host::PageScript> scripts;
  for (const auto& script : bridge_scripts) scripts.push_back({script, false});
  for (const auto& module : modules) {
    const std::string_view script = module->page_script();
    if (!script.empty()) scripts.push_back({wrap_module_script(script), false});
  }
  if (!window_script.empty()) scripts.push_back({std::string(window_script), true});
  return scripts;
}

}  // namespace zentario
