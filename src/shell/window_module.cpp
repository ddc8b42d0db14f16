#include "shell/window_module.h"

#include <functional>
#include <map>
#include <string>

namespace zentario::modules {

using bridge::Json;

Json to_json(const PhysicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }

Json to_json(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

Json to_json(const Monitor& monitor) {
  return {{"name", monitor.name},
          {"position", to_json(monitor.position)},
          {"size", to_json(monitor.size)},
          {"workArea",
           {{"position", to_json(monitor.work_area_position)},
            {"size", to_json(monitor.work_area_size)}}},
          {"scaleFactor", monitor.scale_factor}};
}

namespace {

Json optional_monitor(const std::optional<Monitor>& monitor) {
  return monitor ? to_json(*monitor) : Json(nullptr);
}

using Query = std::function<Json(const WindowBackend&)>;

const std::map<std::string, Query, std::less<>>& queries() {
  static const std::map<std::string, Query, std::less<>> table = {
      {"scale_factor", [](const WindowBackend& w) { return Json(w.scale_factor()); }},
      {"inner_position", [](const WindowBackend& w) { return to_json(w.inner_position()); }},
      {"outer_position", [](const WindowBackend& w) { return to_json(w.outer_position()); }},
      {"inner_size", [](const WindowBackend& w) { return to_json(w.inner_size()); }},
      {"outer_size", [](const WindowBackend& w) { return to_json(w.outer_size()); }},
      {"title", [](const WindowBackend& w) { return Json(w.title()); }},
      {"theme",
       [](const WindowBackend& w) { return Json(w.theme() == Theme::Dark ? "dark" : "light"); }},
      {"current_monitor",
       [](const WindowBackend& w) { return optional_monitor(w.current_monitor()); }},
      {"primary_monitor",
       [](const WindowBackend& w) { return optional_monitor(w.primary_monitor()); }},
      {"available_monitors",
       [](const WindowBackend& w) {
         Json list = Json::array();
         for (const Monitor& m : w.available_monitors()) list.push_back(to_json(m));
         return list;
       }},
      {"cursor_position",
       [](const WindowBackend& w) {
         const auto position = w.cursor_position();
         return position ? to_json(*position) : Json(nullptr);
       }},
      {"is_always_on_top", [](const WindowBackend& w) { return Json(w.flags().always_on_top); }},
      {"is_closable", [](const WindowBackend& w) { return Json(w.flags().closable); }},
      {"is_decorated", [](const WindowBackend& w) { return Json(w.flags().decorated); }},
      {"is_enabled", [](const WindowBackend& w) { return Json(w.flags().enabled); }},
      {"is_focused", [](const WindowBackend& w) { return Json(w.flags().focused); }},
      {"is_fullscreen", [](const WindowBackend& w) { return Json(w.flags().fullscreen); }},
      {"is_maximizable", [](const WindowBackend& w) { return Json(w.flags().maximizable); }},
      {"is_maximized", [](const WindowBackend& w) { return Json(w.flags().maximized); }},
      {"is_minimizable", [](const WindowBackend& w) { return Json(w.flags().minimizable); }},
      {"is_minimized", [](const WindowBackend& w) { return Json(w.flags().minimized); }},
      {"is_resizable", [](const WindowBackend& w) { return Json(w.flags().resizable); }},
      {"is_visible", [](const WindowBackend& w) { return Json(w.flags().visible); }},
      // Android and visionOS notions: there is no activity or scene here.
      {"activity_name", [](const WindowBackend&) { return Json(nullptr); }},
      {"scene_identifier", [](const WindowBackend&) { return Json(nullptr); }},
  };
  return table;
}

}  // namespace

bool WindowModule::handle(bridge::Invocation& call) {
  const std::string& command = call.command;
  if (command == "get_all_windows") {
    call.answer.resolve(window_->exists() ? Json::array({"main"}) : Json::array());
    return true;
  }
  if (command == "monitor_from_point") {
    auto x = call.args.number("x");
    if (!x) return call.answer.reject(x.error()), true;
    auto y = call.args.number("y");
    if (!y) return call.answer.reject(y.error()), true;
    call.answer.resolve(optional_monitor(window_->monitor_from_point(*x, *y)));
    return true;
  }
  if (command == "internal_toggle_maximize") {
    if (window_->exists() && window_->flags().resizable) window_->toggle_maximize();
    call.answer.resolve(nullptr);
    return true;
  }
  const auto& table = queries();
  const auto query = table.find(command);
  if (query == table.end()) return false;
  if (!window_->exists()) return call.answer.reject("window not found"), true;
  call.answer.resolve(query->second(*window_));
  return true;
}

}  // namespace zentario::modules
