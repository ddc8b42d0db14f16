/*
 * Builds the bridge's page scripts by filling placeholders in embedded templates. Keys, labels and
 * platform texts go in as JSON string literals, so their quotes and backslashes stay inside the
 * string. The payload limit goes in as a bare number.
 */
#include "bridge/bridge_scripts.h"

#include <nlohmann/json.hpp>

#include "base/placeholder.h"
#include "bridge/answer.h"
#include "bridge/json_reader.h"
#include "zentario_bridge_embedded.h"

namespace zentario::bridge {
namespace {

// Values go into the scripts as JSON string literals, quotes included.
std::string literal(std::string_view text) { return to_json_text(Json(std::string(text))); }

}  // namespace

PagePlatform PagePlatform::current() {
#ifdef _WIN32
  // Windows gets the "host" scheme form, a backslash separator and a semicolon delimiter; other
  // platforms get "scheme", "/" and ":".
  return {"host", "\\", ";"};
#else
  return {"scheme", "/", ":"};
#endif
}

std::vector<std::string> bridge_scripts(std::string_view invoke_key, std::string_view window_label,
                                        std::string_view webview_label,
                                        const PagePlatform& platform) {
  std::string sender =
      fill_placeholder(scripts::sender, "__TEMPLATE_invoke_key__", literal(invoke_key));
  sender =
      fill_placeholder(sender, "__TEMPLATE_max_message_bytes__", std::to_string(kMaxPayloadBytes));
  std::string metadata =
      fill_placeholder(scripts::metadata, "__TEMPLATE_window_label__", literal(window_label));
  metadata = fill_placeholder(metadata, "__TEMPLATE_webview_label__", literal(webview_label));
  std::string core =
      fill_placeholder(scripts::core, "__TEMPLATE_scheme_form__", literal(platform.scheme_form));
  core = fill_placeholder(core, "__TEMPLATE_os_sep__", literal(platform.path_separator));
  core = fill_placeholder(core, "__TEMPLATE_os_delimiter__", literal(platform.path_delimiter));
  // The order is shell marker, sender, metadata, then core. The shell marker is the only one used
  // unchanged.
  return {std::string(scripts::shell_marker), std::move(sender), std::move(metadata),
          std::move(core)};
}

std::string_view drag_region_script() { return scripts::drag_region; }

std::string wrap_module_script(std::string_view script) {
  // Running the script inside an immediately invoked function keeps its top-level declarations out
  // of the frame's shared scope.
  return "(function () { " + std::string(script) + " })();";
}

}  // namespace zentario::bridge
