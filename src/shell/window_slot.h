// The window shell's modules exist before the main window does (the bridge
// and its page scripts are made first); they reach the window through this
// slot, which the application fills once the window is open.
#pragma once

#include <memory>
#include <vector>

#include "shell/menu_presenter.h"
#include "shell/window_backend.h"

namespace zentario::shell {

// Answers as both the window and its menu presenter by forwarding to the attached objects. Before
// attach, every read returns a neutral value instead of failing, so modules can be made and called
// before the window opens.
class WindowSlot : public WindowBackend, public MenuPresenter {
 public:
  // Safe to call before or after modules register listeners or a menu; queued listeners are passed
  // on here in the order they arrived.
  void attach(std::shared_ptr<WindowBackend> window, std::shared_ptr<MenuPresenter> menus);

  // False until attached, and also while the attached window itself reports none.
  bool exists() const override { return window_ && window_->exists(); }
  // An unattached slot reports a scale of 1 and zero positions and sizes, e.g. inner_size gives
  // {0, 0}.
  double scale_factor() const override { return window_ ? window_->scale_factor() : 1; }
  PhysicalPosition inner_position() const override {
    return window_ ? window_->inner_position() : PhysicalPosition{};
  }
  PhysicalPosition outer_position() const override {
    return window_ ? window_->outer_position() : PhysicalPosition{};
  }
  PhysicalSize inner_size() const override {
    return window_ ? window_->inner_size() : PhysicalSize{};
  }
  PhysicalSize outer_size() const override {
    return window_ ? window_->outer_size() : PhysicalSize{};
  }
  // Default flags, so an unattached window reads as visible, enabled and resizable but not
  // focused.
  WindowFlags flags() const override { return window_ ? window_->flags() : WindowFlags{}; }
  std::string title() const override { return window_ ? window_->title() : std::string(); }
  Theme theme() const override { return window_ ? window_->theme() : Theme::Light; }
  std::optional<Monitor> current_monitor() const override {
    return window_ ? window_->current_monitor() : std::nullopt;
  }
  std::optional<Monitor> primary_monitor() const override {
    return window_ ? window_->primary_monitor() : std::nullopt;
  }
  std::optional<Monitor> monitor_from_point(double x, double y) const override {
    return window_ ? window_->monitor_from_point(x, y) : std::nullopt;
  }
  std::vector<Monitor> available_monitors() const override {
    return window_ ? window_->available_monitors() : std::vector<Monitor>{};
  }
  std::optional<PhysicalPosition> cursor_position() const override {
    return window_ ? window_->cursor_position() : std::nullopt;
  }
  void toggle_maximize() override {
    if (window_) window_->toggle_maximize();
  }
  bool webview_exists() const override { return window_ && window_->webview_exists(); }
  PhysicalPosition webview_position() const override {
    return window_ ? window_->webview_position() : PhysicalPosition{};
  }
  PhysicalSize webview_size() const override {
    return window_ ? window_->webview_size() : PhysicalSize{};
  }
  void on_change(std::function<void(WindowChange)> listener) override;

  // Popups asked for before attach are not kept, unlike the window menu.
  void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
             MenuActivation activate) override {
    if (menus_) menus_->popup(menu, at, std::move(activate));
  }
  void set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation activate) override;
  void refresh() override {
    if (menus_) menus_->refresh();
  }

 private:
  std::shared_ptr<WindowBackend> window_;
  std::shared_ptr<MenuPresenter> menus_;
  // Listeners registered before attach, in arrival order.
  std::vector<std::function<void(WindowChange)>> pending_listeners_;
  // The last window menu set before attach; its activation callback waits in pending_activate_.
  std::shared_ptr<MenuEntry> pending_menu_;
  MenuActivation pending_activate_;
};

}  // namespace zentario::shell
