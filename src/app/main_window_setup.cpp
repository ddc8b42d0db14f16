/*
 * Builds the main window's description from a parsed address and the application's configuration
 * and command bridge, adds the application's hooks, and opens the window through the application's
 * engine host. The resulting view is handed back to the application.
 */
#include "app/main_window_setup.h"

#include "app/app.h"
#include "app/main_window_scripts.h"
#include "base/fatal.h"
#include "config/build_settings.h"
#include "navigation/desktop_bridge_script.h"

namespace zentario {
namespace {

std::optional<host::WindowIcon> window_icon(const config::FixedConfig& config) {
  const auto& icon = config.default_window_icon();
  if (!icon) return std::nullopt;
  return host::WindowIcon{icon->width, icon->height, icon->rgba};
}

}  // namespace

host::WindowOptions main_window_options(const Application& app, const url::Url& address) {
  host::WindowOptions options;
  options.label = kMainWindowLabel;
  options.title = kMainWindowTitle;
  options.width = kMainWindowWidth;
  options.height = kMainWindowHeight;
  options.min_width = kMainWindowMinWidth;
  options.min_height = kMainWindowMinHeight;
  options.icon = window_icon(app.config());
  options.address = address.href();
  options.page_scripts = main_window_page_scripts(app.command_bridge(), options.label,
                                                  navigation::desktop_bridge_script());
  return options;
}

Expected<void> setup_main_window(Application& app) {
  // The window holds the address itself; it is the same fixed value the
  // configuration parsed, so this cannot fail in a built program.
  const auto address = url::Url::parse(config::build::kApplicationAddress);
  // A parse failure ends the process through fatal_exit instead of returning, so only the host's
  // window-creation error reaches the caller as an Expected error.
  if (!address) {
    fatal_exit("valid app url: not an absolute URL: '" +
               std::string(config::build::kApplicationAddress) + "'");
  }
  auto options = main_window_options(app, *address);
  // The hooks are set before the options are moved into the host, since that call consumes the
  // description.
  options.hooks = app.main_window_hooks();
  auto view = app.host().open_main_window(std::move(options));
  if (!view) return make_error(view.error());
  // The view reaches the application only when the host created it; on failure nothing is
  // attached.
  app.attach_main_window(std::move(*view));
  return {};
}

}  // namespace zentario
