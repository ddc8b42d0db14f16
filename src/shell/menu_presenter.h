// Shows menus on the platform: a context menu at a point, or a window's menu
// bar. The presenter reads the model each time it shows it, so edits made
// after set_window_menu reach the bar through refresh().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/menu_model.h"
#include "shell/window_backend.h"

namespace zentario::shell {

// Called with the activated entry (user-interface thread).
using MenuActivation = std::function<void(const std::shared_ptr<MenuEntry>&)>;

class MenuPresenter {
 public:
  virtual ~MenuPresenter() = default;
  // At the pointer when `at` is empty, else at that point of the window's
  // client area (physical pixels).
  virtual void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
                     MenuActivation activate) = 0;
  // Gives the main window this menu bar; null removes it.
  virtual void set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation activate) = 0;
  // Rebuilds the shown menu bar after its model changed.
  virtual void refresh() = 0;
};

}  // namespace zentario::shell
