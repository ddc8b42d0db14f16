/*
 * Fills the engine host's description of the main window from the fixed size and title constants
 * and the configuration. The hooks are left for the caller to add once the application runs.
 */
#include "app/main_window_options.h"

#include "app/main_window_scripts.h"
#include "config/build_settings.h"
#include "navigation/desktop_bridge_script.h"

namespace zentario {
namespace {

std::optional<host::WindowIcon> window_icon(const config::FixedConfig& config) {
  const auto& icon = config.default_window_icon();
  // Without a configured default icon the option stays empty; otherwise its width, height and RGBA
  // pixels are copied into the host's icon type.
  if (!icon) return std::nullopt;
  return host::WindowIcon{icon->width, icon->height, icon->rgba};
}

}  // namespace

host::WindowOptions main_window_options(const config::FixedConfig& config,
                                        const bridge::Bridge& bridge) {
  host::WindowOptions options;
  options.label = kMainWindowLabel;
  options.title = kMainWindowTitle;
  options.width = kMainWindowWidth;
  options.height = kMainWindowHeight;
  options.min_width = kMainWindowMinWidth;
  options.min_height = kMainWindowMinHeight;
  options.icon = window_icon(config);
  // The address the configuration parsed from the build settings.
  options.address = config.frontend_address().href();
  options.slow_first_load = config::build::kSlowFirstLoad;
  // The label set above is passed on, so the bridge's scripts name the same window the host
  // creates.
  options.page_scripts =
      main_window_page_scripts(bridge, options.label, navigation::desktop_bridge_script());
  return options;
}

}  // namespace zentario
