/*
 * Serves the page's "window" commands as a table of handlers over the window backend, plus the
 * JSON forms of positions, sizes and monitors that the webview module reuses. Most entries go
 * through query, which answers "window not found" until the window exists and otherwise turns one
 * backend read into JSON. Listing windows, finding the monitor under a point and the maximise
 * toggle take their own paths. The table is built on first use and bound to a module instance when
 * it lists its commands.
 */
#include "shell/window_module.h"

#include <functional>
#include <string>

#include "bridge/command_table.h"
#include "host/window_placement.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandHandler;
using bridge::CommandTable;

using bridge::Json;

// Physical pixels as the backend gives them, e.g. {x: -8, y: 0} for a window just past the left
// edge.
Json to_json(const PhysicalPosition& position) { return {{"x", position.x}, {"y", position.y}}; }

Json to_json(const PhysicalSize& size) { return {{"width", size.width}, {"height", size.height}}; }

// The work area nests as {position, size} under "workArea", and scaleFactor is a plain number such
// as 1.5 for a 150% display.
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

// A missing monitor becomes JSON null, not an error.
Json optional_monitor(const std::optional<Monitor>& monitor) {
  return monitor ? to_json(*monitor) : Json(nullptr);
}

using Query = std::function<Json(const WindowBackend&)>;

// A read of the window's state, answered once the window exists.
CommandHandler<WindowModule> query(Query read) {
  return answers_with<WindowModule>(
      [read = std::move(read)](WindowModule& module, const bridge::Invocation&) -> Expected<Json> {
        // Checked at call time, not when the table is built, so the same handler works before and
        // after the window opens.
        if (!module.window().exists()) return make_error("window not found");
        return read(module.window());
      });
}

Expected<Json> all_windows(WindowModule& module, const bridge::Invocation&) {
  // The one window is listed as "main" once it exists, else the array is empty; this command never
  // errors.
  return module.window().exists() ? Json::array({"main"}) : Json::array();
}

Expected<Json> monitor_from_point(WindowModule& module, const bridge::Invocation& call) {
  // A missing or non-numeric argument ends the call with the reader's error, x checked before y.
  auto x = call.args.number("x");
  if (!x) return make_error(x.error());
  auto y = call.args.number("y");
  if (!y) return make_error(y.error());
  // A point beyond every screen is on no monitor; a platform that takes
  // whole pixels could not even hold it.
  const auto point = host::screen_point(*x, *y);
  if (!point) return Json(nullptr);
  return optional_monitor(module.window().monitor_from_point(point->x, point->y));
}

Expected<Json> toggle_maximize(WindowModule& module, const bridge::Invocation&) {
  WindowBackend& window = module.window();
  // Only an existing, resizable window is toggled; either way the answer is null, so the page
  // cannot tell whether anything changed.
  if (window.exists() && window.flags().resizable) window.toggle_maximize();
  return Json(nullptr);
}

const CommandTable<WindowModule>& command_table() {
  // Built once, on the first call, and shared by every module instance; each entry receives the
  // module when it is called.
  static const CommandTable<WindowModule> table = {
      {"get_all_windows", answers_with<WindowModule>(all_windows)},
      {"monitor_from_point", answers_with<WindowModule>(monitor_from_point)},
      {"internal_toggle_maximize", answers_with<WindowModule>(toggle_maximize)},
      {"scale_factor", query([](const WindowBackend& w) { return Json(w.scale_factor()); })},
      {"inner_position", query([](const WindowBackend& w) { return to_json(w.inner_position()); })},
      {"outer_position", query([](const WindowBackend& w) { return to_json(w.outer_position()); })},
      {"inner_size", query([](const WindowBackend& w) { return to_json(w.inner_size()); })},
      {"outer_size", query([](const WindowBackend& w) { return to_json(w.outer_size()); })},
      {"title", query([](const WindowBackend& w) { return Json(w.title()); })},
      {"theme", query([](const WindowBackend& w) {
         // Any theme other than Dark reads as "light".
         return Json(w.theme() == Theme::Dark ? "dark" : "light");
       })},
      {"current_monitor",
       query([](const WindowBackend& w) { return optional_monitor(w.current_monitor()); })},
      {"primary_monitor",
       query([](const WindowBackend& w) { return optional_monitor(w.primary_monitor()); })},
      {"available_monitors", query([](const WindowBackend& w) {
         Json list = Json::array();
         // Monitors in the order the backend lists them; none gives an empty array.
         for (const Monitor& m : w.available_monitors()) list.push_back(to_json(m));
         return list;
       })},
      {"cursor_position", query([](const WindowBackend& w) {
         const auto position = w.cursor_position();
         // Null when the platform reports no cursor position.
         return position ? to_json(*position) : Json(nullptr);
       })},
      {"is_always_on_top",
       query([](const WindowBackend& w) { return Json(w.flags().always_on_top); })},
      {"is_closable", query([](const WindowBackend& w) { return Json(w.flags().closable); })},
      {"is_decorated", query([](const WindowBackend& w) { return Json(w.flags().decorated); })},
      {"is_enabled", query([](const WindowBackend& w) { return Json(w.flags().enabled); })},
      {"is_focused", query([](const WindowBackend& w) { return Json(w.flags().focused); })},
      {"is_fullscreen", query([](const WindowBackend& w) { return Json(w.flags().fullscreen); })},
      {"is_maximizable", query([](const WindowBackend& w) { return Json(w.flags().maximizable); })},
      {"is_maximized", query([](const WindowBackend& w) { return Json(w.flags().maximized); })},
      {"is_minimizable", query([](const WindowBackend& w) { return Json(w.flags().minimizable); })},
      {"is_minimized", query([](const WindowBackend& w) { return Json(w.flags().minimized); })},
      {"is_resizable", query([](const WindowBackend& w) { return Json(w.flags().resizable); })},
      {"is_visible", query([](const WindowBackend& w) { return Json(w.flags().visible); })},
      // Android and visionOS notions: there is no activity or scene here.
      {"activity_name", query([](const WindowBackend&) { return Json(nullptr); })},
      {"scene_identifier", query([](const WindowBackend&) { return Json(nullptr); })},
  };
  return table;
}

}  // namespace

bridge::Commands WindowModule::commands() { return bind_commands(command_table(), *this); }

}  // namespace zentario::shell
