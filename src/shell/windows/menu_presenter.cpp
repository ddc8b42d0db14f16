// windows.h must come before the other system headers.
#include <windows.h>

#include <commctrl.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/windows/system_error.h"
#include "host/windows/native_window.h"
#include "shell/platform_backends.h"
#include "shell/windows/subclass.h"

namespace zentario::shell {
namespace {

// Shown after a tab in the item label, with modifiers in fixed order: Control, Alt and Shift with
// key S give "Ctrl+Alt+Shift+S".
std::string accelerator_text(const Accelerator& a) {
  std::string text;
  if (a.control) text += "Ctrl+";
  if (a.alt) text += "Alt+";
  if (a.shift) text += "Shift+";
  if (a.super) text += "Win+";
  return text + a.key;
}

// The virtual-key code of an accelerator's key; 0 when Win32 has none.
WORD virtual_key(const std::string& key) {
  if (key.size() == 1) return static_cast<WORD>(key[0]);  // 'A'-'Z' and '0'-'9' are their codes
  // F1 to F9 and two-digit forms count up from VK_F1, so "F12" gives VK_F1 + 11.
  if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9')
    return static_cast<WORD>(VK_F1 + std::stoi(key.substr(1)) - 1);
  static constexpr std::array<std::pair<std::string_view, WORD>, 24> kNamed = {{
      {"Space", VK_SPACE},     {"Tab", VK_TAB},           {"Enter", VK_RETURN},
      {"Backspace", VK_BACK},  {"Delete", VK_DELETE},     {"Insert", VK_INSERT},
      {"Escape", VK_ESCAPE},   {"Home", VK_HOME},         {"End", VK_END},
      {"PageUp", VK_PRIOR},    {"PageDown", VK_NEXT},     {"Up", VK_UP},
      {"Down", VK_DOWN},       {"Left", VK_LEFT},         {"Right", VK_RIGHT},
      {"Plus", VK_OEM_PLUS},   {"Minus", VK_OEM_MINUS},   {"Equal", VK_OEM_PLUS},
      {"Comma", VK_OEM_COMMA}, {"Period", VK_OEM_PERIOD}, {"Slash", VK_OEM_2},
      {"Backquote", VK_OEM_3}, {"Semicolon", VK_OEM_1},   {"Quote", VK_OEM_7},
  }};
  // An unlisted name gives 0, which keeps the entry out of the accelerator table.
  for (const auto& [name, code] : kNamed) {
    if (name == key) return code;
  }
  return 0;
}

// The page's edit commands, as the keys that ask the focused page for them.
struct EditKeys {
  std::string_view item;
  WORD key;
  bool shift;
};
// Matched by item name; each is sent as Control plus the letter, none with Shift.
constexpr std::array<EditKeys, 6> kEditKeys = {{
    {"Copy", 'C', false},
    {"Cut", 'X', false},
    {"Paste", 'V', false},
    {"SelectAll", 'A', false},
    {"Undo", 'Z', false},
    {"Redo", 'Y', false},
}};

const EditKeys* edit_keys(const std::string& item) {
  for (const auto& keys : kEditKeys) {
    if (keys.item == item) return &keys;
  }
  return nullptr;
}

// Control (and Shift) with the key, pressed and released, as typed input to
// the window that has the keyboard focus: the engine runs its own edit
// command for it, as for the user's own keys.
void press_with_control(WORD key, bool shift) {
  // Keys go down in order and come up in reverse as one batch: Copy sends Ctrl down, C down, C up,
  // Ctrl up.
  std::vector<WORD> down = {VK_CONTROL};
  if (shift) down.push_back(VK_SHIFT);
  down.push_back(key);
  std::vector<INPUT> inputs;
  for (WORD code : down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    inputs.push_back(input);
  }
  for (auto it = down.rbegin(); it != down.rend(); ++it) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

struct MenuDeleter {
  void operator()(HMENU menu) const { DestroyMenu(menu); }
};
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDeleter>;

struct AcceleratorDeleter {
  void operator()(HACCEL table) const { DestroyAcceleratorTable(table); }
};
using AcceleratorTable = std::unique_ptr<std::remove_pointer_t<HACCEL>, AcceleratorDeleter>;

// Shows a MenuEntry tree as the window's menu bar or as a popup, and runs predefined items itself.
// The constructor subclasses the native window and the destructor removes it; the subclass
// receives bar and accelerator commands and the private message that opens a pending popup.
class Win32MenuPresenter : public MenuPresenter {
 public:
  // The registered message number is the same wherever this name is registered; the subclass is
  // installed only when a window exists.
  explicit Win32MenuPresenter(host::NativeWindow* native)
      : native_(native), popup_message_(RegisterWindowMessageW(L"zentario-menu-popup")) {
    if (hwnd() != nullptr) {
      SetWindowSubclass(hwnd(), guarded_subclass<&Win32MenuPresenter::subclass>, kSubclassId,
                        reinterpret_cast<DWORD_PTR>(this));
    }
  }
  ~Win32MenuPresenter() override {
    // Clears the host's accelerator pointer only while it still points at this presenter's table.
    if (native_ != nullptr && native_->accelerators == accelerators_.get())
      native_->accelerators = nullptr;
    if (hwnd() != nullptr) {
      RemoveWindowSubclass(hwnd(), guarded_subclass<&Win32MenuPresenter::subclass>, kSubclassId);
    }
  }

  // The menu's modal loop runs later, from the window's own queue: called
  // from a page's call, the caller is answered first and holds no lock while
  // the menu is open (the loop goes on handling calls meanwhile).
  void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
             MenuActivation activate) override {
    if (hwnd() == nullptr) return;
    // A second request before the first is shown replaces it: the first message shows the newer
    // menu and the second finds nothing pending.
    pending_ = Popup{menu, at, std::move(activate)};
    PostMessageW(hwnd(), popup_message_, 0, 0);
  }

  void set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation activate) override {
    menu_ = menu;
    activate_ = std::move(activate);
    refresh();
  }

  void refresh() override {
    if (hwnd() == nullptr) return;
    // Ids restart at kBarFirstCommand on every rebuild, so the map is cleared first. The old bar
    // is destroyed only after SetMenu has swapped it out, and a null bar removes the menu bar.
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
    // Rebuilt from the new ids so shortcuts reach the current entries.
    rebuild_accelerators();
  }

 private:
  static constexpr UINT_PTR kSubclassId = 0x5a454d;
  static constexpr UINT kBarFirstCommand = 0x5000;

  struct Popup {
    std::shared_ptr<MenuEntry> menu;
    std::optional<PhysicalPosition> at;
    MenuActivation activate;
  };

  HWND hwnd() const { return native_ != nullptr ? native_->window : nullptr; }

  void show_pending_popup() {
    if (!pending_ || hwnd() == nullptr) return;
    // Taken out before the menu opens, because the modal loop can handle a new popup request that
    // sets pending_ again.
    Popup shown = std::move(*pending_);
    pending_.reset();
    std::map<UINT, std::shared_ptr<MenuEntry>> commands;
    // Popup ids start at 1 because TrackPopupMenuEx returns 0 when nothing is chosen, and the
    // lookup below then finds nothing.
    UINT next = 1;
    MenuHandle popup_menu(CreatePopupMenu());
    fill(popup_menu.get(), *shown.menu, commands, next);
    POINT point{};
    // An explicit point is in client pixels and is converted to screen; without one the menu opens
    // at the cursor.
    if (shown.at) {
      point = {shown.at->x, shown.at->y};
      ClientToScreen(hwnd(), &point);
    } else {
      GetCursorPos(&point);
    }
    // Brought forward before tracking so the menu closes when the user clicks elsewhere.
    SetForegroundWindow(hwnd());
    // TPM_RETURNCMD with TPM_NONOTIFY returns the chosen id here instead of posting WM_COMMAND, so
    // popup ids never reach the bar's handler.
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenuEx(popup_menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, point.x,
                         point.y, hwnd(), nullptr));
    if (const auto found = commands.find(chosen); found != commands.end()) {
      run_predefined(*found->second);
      if (shown.activate) shown.activate(found->second);
    }
  }

  // The window menu's shortcuts, for the host's message loop to translate.
  // The page's edit keys stay out: the engine acts on them itself.
  void rebuild_accelerators() {
    std::vector<ACCEL> entries;
    for (const auto& [id, entry] : bar_commands_) {
      // Win-key shortcuts are skipped because the table's flags have no bit for that modifier.
      if (!entry->accelerator || entry->accelerator->super) continue;
      if (entry->kind == MenuKind::Predefined && edit_keys(entry->predefined) != nullptr) continue;
      const WORD key = virtual_key(entry->accelerator->key);
      if (key == 0) continue;
      BYTE flags = FVIRTKEY;
      if (entry->accelerator->control) flags |= FCONTROL;
      if (entry->accelerator->shift) flags |= FSHIFT;
      if (entry->accelerator->alt) flags |= FALT;
      // For example, Ctrl+Shift+N on bar id 0x5003 becomes FVIRTKEY|FCONTROL|FSHIFT, 'N', 0x5003.
      entries.push_back(ACCEL{flags, key, static_cast<WORD>(id)});
    }
    // The old table may be the one being translated right now (an
    // accelerator's command rebuilds the bar), so it goes one rebuild later.
    retired_accelerators_ = std::move(accelerators_);
    // With no usable shortcuts, the host is given a null table.
    if (!entries.empty())
      accelerators_.reset(
          CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size())));
    if (native_ != nullptr) native_->accelerators = accelerators_.get();
  }

  // Saves the placement and style, strips the overlapped-window frame and covers the whole
  // monitor; the next call restores both. If the placement or monitor cannot be read, nothing
  // changes.
  void toggle_fullscreen() {
    HWND window = hwnd();
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    if (!fullscreen_) {
      MONITORINFO monitor{};
      monitor.cbSize = sizeof(monitor);
      // GetWindowPlacement requires the length to be set first.
      restore_.length = sizeof(restore_);
      if (!GetWindowPlacement(window, &restore_) ||
          !GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor))
        return;
      restore_style_ = style;
      SetWindowLongPtrW(window, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
      const RECT& area = monitor.rcMonitor;
      SetWindowPos(window, HWND_TOP, area.left, area.top, area.right - area.left,
                   area.bottom - area.top, SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = true;
    } else {
      SetWindowLongPtrW(window, GWL_STYLE, restore_style_);
      SetWindowPlacement(window, &restore_);
      SetWindowPos(window, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
      fullscreen_ = false;
    }
  }

  // Depth first, numbering leaf items from next in order: File{Open, Save} then Edit{Copy} on the
  // bar gives 0x5000, 0x5001, 0x5002. Separators and containers take no id, and a tick is shown
  // only for Check entries.
  void fill(HMENU target, const MenuEntry& menu,
            std::map<UINT, std::shared_ptr<MenuEntry>>& commands, UINT& next) {
    for (const auto& entry : menu.items) {
      if (entry->kind == MenuKind::Predefined && entry->predefined == "Separator") {
        AppendMenuW(target, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      std::string label = entry->text;
      if (entry->accelerator) label += "\t" + accelerator_text(*entry->accelerator);
      const std::wstring wide = zentario::windows::widen(label);
      UINT flags = MF_STRING | (entry->enabled ? MF_ENABLED : MF_GRAYED);
      if (entry->is_container()) {
        HMENU sub = CreatePopupMenu();
        fill(sub, *entry, commands, next);
        // Once appended, the submenu belongs to its parent, so destroying the top menu frees it
        // too.
        AppendMenuW(target, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), wide.c_str());
        continue;
      }
      if (entry->kind == MenuKind::Check && entry->checked) flags |= MF_CHECKED;
      const UINT id = next++;
      commands[id] = entry;
      AppendMenuW(target, flags, id, wide.c_str());
    }
  }

  void run_predefined(const MenuEntry& entry) {
    if (entry.kind != MenuKind::Predefined) return;
    const std::string& what = entry.predefined;
    if (const EditKeys* keys = edit_keys(what)) {
      // The menu gave the keyboard focus back to where it was; when that is
      // the window itself, the engine's window takes it first.
      if (GetFocus() == hwnd() && native_->web_view != nullptr) SetFocus(native_->web_view);
      press_with_control(keys->key, keys->shift);
    } else if (what == "Fullscreen") {
      toggle_fullscreen();
    } else if (what == "Minimize" || what == "Hide") {
      ShowWindow(hwnd(), SW_MINIMIZE);
    } else if (what == "Maximize") {
      ShowWindow(hwnd(), IsZoomed(hwnd()) ? SW_RESTORE : SW_MAXIMIZE);
    } else if (what == "CloseWindow" || what == "Quit") {
      // Close and Quit both go through the window's normal close message.
      PostMessageW(hwnd(), WM_CLOSE, 0, 0);
    }
  }

  static LRESULT CALLBACK subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                   UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<Win32MenuPresenter*>(data);
    // Compared at run time, since the message number exists only after registration.
    if (message == self->popup_message_) {
      self->show_pending_popup();
      return 0;
    }
    // From the menu bar (0) or the accelerator table (1).
    if (message == WM_COMMAND && HIWORD(wparam) <= 1 && lparam == 0) {
      // A zero lparam rules out child-control notifications; ids not in the map fall through to
      // default handling.
      const auto found = self->bar_commands_.find(LOWORD(wparam));
      if (found != self->bar_commands_.end()) {
        // A copy of the pointer keeps the entry alive if the callback or refresh replaces the map.
        const auto entry = found->second;
        // Disabled entries are ignored here because the accelerator table includes them too.
        if (!entry->enabled) return 0;
        self->run_predefined(*entry);
        if (self->activate_) self->activate_(entry);
        // Rebuilt after the callback so the tick shows the state the callback left.
        if (entry->kind == MenuKind::Check) self->refresh();
        return 0;
      }
    }
    return DefSubclassProc(window, message, wparam, lparam);
  }

  host::NativeWindow* native_;
  const UINT popup_message_;
  // At most one popup waits for the posted message.
  std::optional<Popup> pending_;
  std::shared_ptr<MenuEntry> menu_;
  MenuActivation activate_;
  std::map<UINT, std::shared_ptr<MenuEntry>> bar_commands_;
  AcceleratorTable accelerators_;
  AcceleratorTable retired_accelerators_;
  // These three fields hold what to return to when fullscreen is toggled off.
  bool fullscreen_ = false;
  LONG_PTR restore_style_ = 0;
  WINDOWPLACEMENT restore_{};
};

}  // namespace

// The presenter keeps the raw pointer, so the native window must outlive it.
std::shared_ptr<MenuPresenter> make_menu_presenter(host::NativeWindow* window) {
  return std::make_shared<Win32MenuPresenter>(window);
}

}  // namespace zentario::shell
