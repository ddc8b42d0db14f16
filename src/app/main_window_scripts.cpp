#include "app/main_window_scripts.h"

#include <string>

namespace zentario {

std::vector<host::PageScript> main_window_page_scripts(const bridge::Bridge& bridge,
                                                       std::string_view window_label,
                                                       std::string_view window_script) {
  // The window and its one web view share the label.
  auto scripts = bridge.page_scripts(window_label, window_label);
  if (!window_script.empty()) scripts.push_back({std::string(window_script), true});
  return scripts;
}

}  // namespace zentario
