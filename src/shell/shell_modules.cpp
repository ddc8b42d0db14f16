/*
 * Builds the shell's modules around one event hub, one resource table and one window slot, so
 * every module shares the same three objects. It also turns window changes and host drag events
 * into page events on the hub.
 */
#include "shell/shell_modules.h"

#include "shell/event_module.h"
#include "shell/image_module.h"
#include "shell/menu_module.h"
#include "shell/path_module.h"
#include "shell/resources_module.h"
#include "shell/webview_module.h"
#include "shell/window_module.h"

namespace zentario::shell {

using bridge::Json;

ShellModules make_shell_modules(const std::string& application_identifier,
                                bridge::TaskRunner& workers) {
  ShellModules shell;
  shell.events = std::make_shared<EventHub>();
  shell.resources = std::make_shared<ResourceTable>();
  shell.window = std::make_shared<WindowSlot>();

  // Window changes reach page listeners as events.
  std::weak_ptr<EventHub> events = shell.events;
  std::weak_ptr<WindowSlot> window = shell.window;
  shell.window->on_change([events, window](WindowChange change) {
    auto hub = events.lock();
    auto slot = window.lock();
    if (!hub || !slot) return;
    switch (change) {
      case WindowChange::Moved:
        hub->emit(kMovedEvent, to_json(slot->outer_position()));
        break;
      case WindowChange::Resized:
        hub->emit(kResizedEvent, to_json(slot->inner_size()));
        break;
      case WindowChange::Focused:
        hub->emit(kFocusEvent, nullptr);
        break;
      case WindowChange::Blurred:
        hub->emit(kBlurEvent, nullptr);
        break;
      case WindowChange::ThemeChanged:
        // Any theme other than Dark is sent as "light".
        hub->emit(kThemeChangedEvent, slot->theme() == Theme::Dark ? "dark" : "light");
        break;
      case WindowChange::ScaleFactorChanged:
        // Carries the inner size read at the time of the change along with the new factor.
        hub->emit(kScaleChangedEvent, Json{{"scaleFactor", slot->scale_factor()},
                                           {"size", to_json(slot->inner_size())}});
        break;
    }
  });

  shell.modules.push_back(std::make_unique<EventModule>(shell.events));
  shell.modules.push_back(std::make_unique<ImageModule>(shell.resources, workers));
  // The window slot is passed as the menu module's presenter.
  shell.modules.push_back(
      std::make_unique<MenuModule>(shell.resources, shell.events, shell.window));
  shell.modules.push_back(std::make_unique<PathModule>(application_identifier));
  shell.modules.push_back(std::make_unique<ResourcesModule>(shell.resources));
  shell.modules.push_back(std::make_unique<WebviewModule>(shell.window));
  shell.modules.push_back(std::make_unique<WindowModule>(shell.window));
  return shell;
}

void emit_drag_event(EventHub& events, const host::DragEvent& drag) {
  // Only enter and drop carry paths; leave carries null.
  const Json position = {{"x", drag.x}, {"y", drag.y}};
  switch (drag.kind) {
    case host::DragEventKind::Entered:
      events.emit(kDragEnterEvent, Json{{"paths", drag.paths}, {"position", position}});
      break;
    case host::DragEventKind::Over:
      events.emit(kDragOverEvent, Json{{"position", position}});
      break;
    case host::DragEventKind::Dropped:
      events.emit(kDragDropEvent, Json{{"paths", drag.paths}, {"position", position}});
      break;
    case host::DragEventKind::Left:
      events.emit(kDragLeaveEvent, nullptr);
      break;
  }
}

}  // namespace zentario::shell
