// The bridge's page scripts with their placeholders filled in.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentario::bridge {

// What the core and path-module scripts need to know of the running system.
struct PagePlatform {
  std::string_view
      scheme_form;  // "scheme" (ipc://localhost/...) or "host" (http://ipc.localhost/...)
  std::string_view path_separator;
  std::string_view path_delimiter;

  static PagePlatform current();
};

// In install order: shell marker with the bridge object, sender (holding the
// invoke key), metadata (labels), core.
std::vector<std::string> bridge_scripts(std::string_view invoke_key, std::string_view window_label,
                                        std::string_view webview_label,
                                        const PagePlatform& platform = PagePlatform::current());

// The window shell's drag-region script (a module script of the window shell).
std::string_view drag_region_script();

// A module script as installed: "(function () { " + script + " })();"
std::string wrap_module_script(std::string_view script);

}  // namespace zentario::bridge
