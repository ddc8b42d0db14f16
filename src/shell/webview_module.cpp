/*
 * Answers the page's questions about its web view by reading them from the shared window backend.
 * A static command table maps each command name to a member, and each call is bound to this module
 * instance. Only one web view exists, labelled "main" inside the "main" window.
 */
#include "shell/webview_module.h"

#include "bridge/command_table.h"
#include "shell/window_module.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandTable;

using bridge::Json;

// Built once, on the first call, and shared by every instance; bind_commands ties its entries to
// this one.
bridge::Commands WebviewModule::commands() {
  static const CommandTable<WebviewModule> table = {
      {"get_all_webviews", answers_with<WebviewModule>(&WebviewModule::all_webviews)},
      {"webview_position", answers_with<WebviewModule>(&WebviewModule::position)},
      {"webview_size", answers_with<WebviewModule>(&WebviewModule::size)},
      {"internal_toggle_devtools", answers_with<WebviewModule>(&WebviewModule::toggle_devtools)},
  };
  return bind_commands(table, *this);
}

Expected<Json> WebviewModule::all_webviews(const bridge::Invocation&) {
  Json list = Json::array();
  // Empty array once the page has closed its web view, otherwise that single entry.
  if (window_->webview_exists()) list.push_back({{"windowLabel", "main"}, {"label", "main"}});
  return list;
}

Expected<Json> WebviewModule::position(const bridge::Invocation&) {
  if (!window_->webview_exists()) return make_error("webview not found");
  return to_json(window_->webview_position());
}

Expected<Json> WebviewModule::size(const bridge::Invocation&) {
  if (!window_->webview_exists()) return make_error("webview not found");
  return to_json(window_->webview_size());
}

// This product ships without developer tools: the toggle has nothing to open
// and says so with false (nothing was toggled).
Expected<Json> WebviewModule::toggle_devtools(const bridge::Invocation&) { return Json(false); }

}  // namespace zentario::shell
