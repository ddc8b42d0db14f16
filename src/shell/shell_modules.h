// The window shell's own modules, made together: they share the resource
// table, the event hub and the main window's slot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/module.h"
#include "host/web_view.h"
#include "shell/event_hub.h"
#include "shell/resource_table.h"
#include "shell/window_slot.h"

namespace zentario::shell {

// Names of the events the host itself emits.
inline constexpr std::string_view kDragEnterEvent = "zentario://drag-enter";
inline constexpr std::string_view kDragOverEvent = "zentario://drag-over";
inline constexpr std::string_view kDragDropEvent = "zentario://drag-drop";
inline constexpr std::string_view kDragLeaveEvent = "zentario://drag-leave";
inline constexpr std::string_view kMovedEvent = "zentario://move";
inline constexpr std::string_view kResizedEvent = "zentario://resize";
inline constexpr std::string_view kFocusEvent = "zentario://focus";
inline constexpr std::string_view kBlurEvent = "zentario://blur";
inline constexpr std::string_view kThemeChangedEvent = "zentario://theme-changed";
inline constexpr std::string_view kScaleChangedEvent = "zentario://scale-change";

struct ShellModules {
  std::shared_ptr<EventHub> events;
  std::shared_ptr<ResourceTable> resources;
  std::shared_ptr<WindowSlot> window;
  // event, image, menu, path, resources, webview, window (the application
  // makes the shell's app module itself, with the program's identity)
  std::vector<std::unique_ptr<bridge::Module>> modules;
};

// The image module decodes on `workers`, which must outlive the modules.
ShellModules make_shell_modules(const std::string& application_identifier,
                                bridge::TaskRunner& workers);

// Hands a file drop over the window to page listeners.
void emit_drag_event(EventHub& events, const host::DragEvent& drag);

}  // namespace zentario::shell
