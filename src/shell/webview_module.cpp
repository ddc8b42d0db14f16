#include "shell/webview_module.h"

#include "shell/window_module.h"

namespace zentario::modules {

using bridge::Json;

bool WebviewModule::handle(bridge::Invocation& call) {
  const std::string& command = call.command;
  if (command == "get_all_webviews") {
    Json list = Json::array();
    if (window_->webview_exists()) list.push_back({{"windowLabel", "main"}, {"label", "main"}});
    call.answer.resolve(std::move(list));
  } else if (command == "webview_position" || command == "webview_size") {
    if (!window_->webview_exists()) return call.answer.reject("webview not found"), true;
    call.answer.resolve(command == "webview_position" ? to_json(window_->webview_position())
                                                      : to_json(window_->webview_size()));
  } else if (command == "internal_toggle_devtools") {
    // This product ships without developer tools: the toggle has nothing to
    // open and says so with false (nothing was toggled).
    call.answer.resolve(false);
  } else {
    return false;
  }
  return true;
}

}  // namespace zentario::modules
