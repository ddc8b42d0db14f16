/*
 * Holds what modules ask of the window until the application attaches it. Window listeners are
 * queued and the latest window menu is kept; attach then hands both on. After that, each call
 * passes straight through.
 */
#include "shell/window_slot.h"

#include <utility>

namespace zentario::shell {

void WindowSlot::attach(std::shared_ptr<WindowBackend> window,
                        std::shared_ptr<MenuPresenter> menus) {
  window_ = std::move(window);
  menus_ = std::move(menus);
  if (window_) {
    for (auto& listener : pending_listeners_) window_->on_change(std::move(listener));
  }
  pending_listeners_.clear();
  // Only the last menu set before attach is shown, and the pending copy is dropped whether or not
  // it was used.
  if (menus_ && pending_menu_) menus_->set_window_menu(pending_menu_, std::move(pending_activate_));
  pending_menu_.reset();
}

void WindowSlot::on_change(std::function<void(WindowChange)> listener) {
  if (window_) {
    window_->on_change(std::move(listener));
  } else {
    pending_listeners_.push_back(std::move(listener));
  }
}

void WindowSlot::set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation activate) {
  if (menus_) {
    menus_->set_window_menu(menu, std::move(activate));
  } else {
    pending_menu_ = menu;
    pending_activate_ = std::move(activate);
  }
}

}  // namespace zentario::shell
