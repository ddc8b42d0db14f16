// The access list of this program: the window shell's default commands and
// the notification commands for the application's own pages, nothing else.
#include "config/access_list.h"

#include <array>
#include <string>
#include <utility>

#include "url/remote_pattern.h"
#include "url/url_pattern.h"

namespace zentario::config {
namespace {

// One module's command names, each later turned into "plugin:<module>|<command>" by command_name.
struct ModuleCommands {
  std::string_view module;
  std::vector<std::string_view> commands;
};

// A function-local static, built on the first call and kept for the program's life; its views
// point at string literals, so they stay valid.
const std::vector<ModuleCommands>& local_commands() {
  static const std::vector<ModuleCommands> list = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "vessa_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
  return list;
}

// Granted to the application's pages both as local and as remote callers.
constexpr std::array<std::string_view, 17> kNotificationCommands = {"batch",
                                                                    "cancel",
                                                                    "check_permissions",
                                                                    "create_channel",
                                                                    "delete_channel",
                                                                    "get_active",
                                                                    "get_pending",
                                                                    "is_permission_granted",
                                                                    "list_channels",
                                                                    "notify",
                                                                    "permission_state",
                                                                    "register_action_types",
                                                                    "register_listener",
                                                                    "remove_active",
                                                                    "remove_listener",
                                                                    "request_permission",
                                                                    "show"};

// For example ("window", "title") becomes "plugin:window|title".
std::string command_name(std::string_view module, std::string_view command) {
  return "plugin:" + std::string(module) + "|" + std::string(command);
}

Grant main_window_grant(ExecutionContext context) {
  // The window labels hold only the glob "main", the webview labels are empty and no scope is set.
  return Grant{std::move(context), {"main"}, {}, std::nullopt};
}

}  // namespace

Expected<AccessList> make_access_list(std::string_view application_host) {
  const std::string source = "https://" + std::string(application_host) + "/*";
  auto compiled = url::compile_remote_pattern(source);
  // The error carries both the pattern text and the compiler's message, and no list is returned.
  if (!compiled) {
    return make_error("the remote address pattern " + source +
                      " does not compile: " + compiled.error());
  }
  // The compiled pattern sits behind a shared pointer, so every remote grant that copies this
  // value shares one compiled pattern.
  const RemoteAddressPattern remote{source,
                                    std::make_shared<const url::UrlPattern>(std::move(*compiled))};

  AccessList list;
  for (const ModuleCommands& module : local_commands()) {
    for (std::string_view command : module.commands) {
      // operator[] creates the command's entry on first use; each of these commands gets a single
      // local-only grant for the "main" window.
      list.allowed[command_name(module.module, command)].push_back(
          main_window_grant({ExecutionContextKind::Local, std::nullopt}));
    }
  }
  // Each notification command gets two grants: one for local pages and one for remote pages
  // matching the pattern, both limited to the "main" window.
  for (std::string_view command : kNotificationCommands) {
    auto& grants = list.allowed[command_name("notification", command)];
    grants.push_back(main_window_grant({ExecutionContextKind::Local, std::nullopt}));
    grants.push_back(main_window_grant({ExecutionContextKind::Remote, remote}));
  }
  // The denied map stays empty and has_application_commands stays false.
  return list;
}

}  // namespace zentario::config
