// windows.h must come before the other system headers.
#include <windows.h>

#include <commctrl.h>

#include <map>
#include <memory>
#include <string>

#include "base/windows/system_error.h"
#include "host/windows/native_window.h"
#include "shell/platform_backends.h"

namespace zentario::modules {
namespace {

// Builds the text shown after the tab in a menu item: modifiers always come in the order Ctrl,
// Alt, Shift, Win, then the key. For example, control and shift with key "S" give "Ctrl+Shift+S".
std::string accelerator_text(const Accelerator& a) {
  std::string text;
  if (a.control) text += "Ctrl+";
  if (a.alt) text += "Alt+";
  if (a.shift) text += "Shift+";
  if (a.super) text += "Win+";
  return text + a.key;
}

// Lets MenuHandle free a popup menu when popup returns. DestroyMenu also destroys the submenus
// appended to that menu.
struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

class Win32MenuPresenter : public MenuPresenter {
 public:
  // Passes this object as the subclass reference data so that subclass can reach bar_commands_ and
  // activate_. With no window nothing is installed, and popup and refresh return early.
  explicit Win32MenuPresenter(host::NativeWindow* native) : native_(native) {
    if (hwnd() != nullptr) {
      SetWindowSubclass(hwnd(), &Win32MenuPresenter::subclass, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
    }
  }
  // Removal needs the same procedure and id as installation, so Windows stops calling into this
  // object before it is gone.
  ~Win32MenuPresenter() override {
    if (hwnd() != nullptr) RemoveWindowSubclass(hwnd(), &Win32MenuPresenter::subclass, kSubclassId);
  }

  void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
             MenuActivation activate) override {
    if (hwnd() == nullptr) return;
    // Popup ids start at 1 and live only in this local table, apart from the bar's ids, which
    // start at kBarFirstCommand.
    std::map<UINT, std::shared_ptr<MenuEntry>> commands;
    UINT next = 1;
    MenuHandle popup_menu(CreatePopupMenu());
    fill(popup_menu.get(), *menu, commands, next);
    POINT point{};
    if (at) {
      // at is in client coordinates, but TrackPopupMenuEx wants screen coordinates. Without at,
      // the menu opens at the cursor.
      point = {at->x, at->y};
      ClientToScreen(hwnd(), &point);
    } else {
      GetCursorPos(&point);
    }
    // The window must be in the foreground so that a click outside the menu dismisses it.
    SetForegroundWindow(hwnd());
    // TPM_RETURNCMD returns the chosen id here, and TPM_NONOTIFY keeps the menu from also sending
    // WM_COMMAND. The result is 0 when the menu is dismissed.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(popup_menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x,
                         point.y, hwnd(), nullptr));
    // 0, separators and submenus are never keys in commands, so dismissing the menu runs nothing.
    if (const auto found = commands.find(chosen); found != commands.end()) {
      run_predefined(*found->second);
      activate(found->second);
    }
  }

  void set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation activate) override {
    menu_ = menu;
    activate_ = std::move(activate);
    refresh();
  }

  // Rebuilds the whole bar from menu_ with fresh ids. The old bar is destroyed only after SetMenu
  // has detached it. A null menu_ leaves the window with no bar.
  void refresh() override {
    if (hwnd() == nullptr) return;
    bar_commands_.clear();
    HMENU previous = GetMenu(hwnd());
    HMENU bar = nullptr;
    if (menu_) {
      bar = CreateMenu();
      UINT next = kBarFirstCommand;
      fill(bar, *menu_, bar_commands_, next);
    }
    SetMenu(hwnd(), bar);
    if (previous != nullptr) DestroyMenu(previous);
    DrawMenuBar(hwnd());
  }

 private:
  static constexpr UINT_PTR kSubclassId = 0x5a454d;
  static constexpr UINT kBarFirstCommand = 0x5000;

  HWND hwnd() const { return native_ != nullptr ? native_->window : nullptr; }

  // The shared counter next keeps ids unique across all nested submenus. A container item carries
  // its submenu handle in place of an id, and the parent menu owns that submenu.
  void fill(HMENU target, const MenuEntry& menu,
            std::map<UINT, std::shared_ptr<MenuEntry>>& commands, UINT& next) {
    for (const auto& entry : menu.items) {
      if (entry->kind == MenuKind::Predefined && entry->predefined == "Separator") {
        AppendMenuW(target, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::string label = entry->text;
      if (entry->accelerator) label += "\t" + accelerator_text(*entry->accelerator);
      const std::wstring wide = windows::widen(label);
      UINT flags = MF_STRING | (entry->enabled ? MF_ENABLED : MF_GRAYED);
      if (entry->is_container()) {
        HMENU sub = CreatePopupMenu();
        fill(sub, *entry, commands, next);
        AppendMenuW(target, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide.c_str());
        continue;
      }
      if (entry->kind == MenuKind::Check && entry->checked) flags |= MF_CHECKED;
      const UINT id = next++;
      commands[id] = entry;
      AppendMenuW(target, flags, id, wide.c_str());
    }
  }

  // Window actions run before activate_ sees the entry. "Hide" also minimizes. Any other name does
  // nothing here.
  void run_predefined(const MenuEntry& entry) const {
    const std::string& what = entry.predefined;
    if (what == "Minimize" || what == "Hide") {
      ShowWindow(hwnd(), SW_MINIMIZE);
    } else if (what == "Maximize") {
      ShowWindow(hwnd(), IsZoomed(hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
    } else if (what == "CloseWindow" || what == "Quit") {
      PostMessageW(hwnd(), WM_CLOSE, 0, 0);
    }
  }

  static LRESULT CALLBACK subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32MenuPresenter*>(data);
    // A menu WM_COMMAND has 0 in the high word and no control handle in lparam. Only the low 16
    // bits of the id are compared.
    if (message == WM_COMMAND && HIWORD(wparam) == 0 && lparam == 0) {
      const auto found = self->bar_commands_.find(LOWORD(wparam));
      if (found != self->bar_commands_.end()) {
        // The entry is copied as a shared_ptr because refresh clears bar_commands_ while the entry
        // is still in use.
        const auto entry = found->second;
        self->run_predefined(*entry);
        if (self->activate_) self->activate_(entry);
        // Rebuilds the bar so the checkmark shows whatever checked value the entry holds after
        // activate_.
        if (entry->kind == MenuKind::Check) self->refresh();
        return 0;
      }
    }
    return DefSubclassProc(window, message, wparam, lparam);
  }

  host::NativeWindow* native_;
  std::shared_ptr<MenuEntry> menu_;
  MenuActivation activate_;
  std::map<UINT, std::shared_ptr<MenuEntry>> bar_commands_;
};

}  // namespace

std::shared_ptr<MenuPresenter> make_menu_presenter(host::NativeWindow* window) {
  return std::make_shared<Win32MenuPresenter>(window);
}

}  // namespace zentario::modules
