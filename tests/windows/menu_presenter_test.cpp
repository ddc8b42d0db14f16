// The Win32 menu presenter: the window menu's shortcuts fire their items
// through the host loop's accelerator translation, the predefined edit items
// act on the text field that has the focus, full screen toggles the window,
// and a popup menu's modal loop runs outside the page's call, so calls made
// while it is open are handled.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/windows/native_window.h"
#include "shell/event_hub.h"
#include "shell/menu_module.h"
#include "shell/platform_backends.h"
#include "shell/resource_table.h"
#include "support/module_caller.h"
#include "ui_test_support.h"

namespace zentario::shell {
namespace {

using ::testing::ElementsAre;
using zentario::testing::activate;
using zentario::testing::clipboard_text;
using zentario::testing::empty_clipboard;
using zentario::testing::make_top_window;
using zentario::testing::pump_until;
using zentario::testing::type_keys;
using zentario::testing::window_text;

std::shared_ptr<MenuEntry> entry(MenuKind kind, std::string id, std::string text = "") {
  auto made = std::make_shared<MenuEntry>();
  made->kind = kind;
  made->id = std::move(id);
  made->text = std::move(text);
  return made;
}

std::shared_ptr<MenuEntry> predefined(const std::string& item) {
  auto made = entry(MenuKind::Predefined, item, item);
  made->predefined = item;
  return made;
}

// A main window with an edit field in the engine's place.
struct Fixture : ::testing::Test {
  void SetUp() override {
    main = make_top_window(L"main");
    field = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 300, 30,
                            main, nullptr, GetModuleHandleW(nullptr), nullptr);
    native = host::NativeWindow{main, field};
    presenter = make_menu_presenter(&native);
    ASSERT_TRUE(activate(main));
    SetFocus(field);
    ASSERT_TRUE(pump_until([this] { return GetFocus() == field; }));
  }
  void TearDown() override {
    presenter.reset();
    DestroyWindow(main);
  }

  // As the host's message loop does.
  bool pump_with_accelerators(const std::function<bool()>& done) {
    return pump_until(done, [this](MSG& message) {
      return native.accelerators != nullptr &&
             TranslateAcceleratorW(native.window, native.accelerators, &message) != 0;
    });
  }

  // Chooses the bar item, as a click on it does.
  void choose(int submenu, int position) {
    const UINT id = GetMenuItemID(GetSubMenu(GetMenu(main), submenu), position);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(id, 0), 0);
  }

  HWND main = nullptr;
  HWND field = nullptr;
  host::NativeWindow native;
  std::shared_ptr<MenuPresenter> presenter;
  std::vector<std::string> activated;
  MenuActivation record = [this](const std::shared_ptr<MenuEntry>& e) {
    activated.push_back(e->id);
  };
};

using Win32MenuPresenter = Fixture;

TEST_F(Win32MenuPresenter, ShortcutsFireTheirItems) {
  auto bar = entry(MenuKind::Menu, "bar");
  auto file = entry(MenuKind::Submenu, "file", "File");
  auto save = entry(MenuKind::MenuItem, "save", "Save");
  save->accelerator = Accelerator{true, false, false, false, "S"};
  auto export_all = entry(MenuKind::MenuItem, "export", "Export");
  export_all->accelerator = Accelerator{true, true, false, false, "E"};
  auto reload = entry(MenuKind::MenuItem, "reload", "Reload");
  reload->accelerator = Accelerator{false, false, false, false, "F5"};
  auto off = entry(MenuKind::MenuItem, "off", "Off");
  off->accelerator = Accelerator{true, false, false, false, "O"};
  off->enabled = false;
  file->items = {save, export_all, reload, off};
  bar->items = {file};
  presenter->set_window_menu(bar, record);
  ASSERT_NE(native.accelerators, nullptr);

  struct Case {
    WORD key;
    bool control, shift;
    std::vector<std::string> fired;
  };
  const Case cases[] = {
      {'S', true, false, {"save"}},
      {'E', true, true, {"export"}},
      {VK_F5, false, false, {"reload"}},
      {'E', true, false, {}},  // without Shift: not that shortcut
      {'O', true, false, {}},  // a disabled item
  };
  for (const auto& c : cases) {
    activated.clear();
    SetWindowTextW(field, L"");
    SetFocus(field);
    type_keys(c.key, c.control, c.shift);
    // Typed input arrives in order: once the marker letter typed after the
    // shortcut is in the field, the shortcut has been handled.
    type_keys('Q', false);
    ASSERT_TRUE(pump_with_accelerators(
        [this] { return window_text(field).find(L'q') != std::wstring::npos; }));
    EXPECT_EQ(activated, c.fired) << "key " << c.key;
  }
}

TEST_F(Win32MenuPresenter, EditItemsActOnTheFocusedTextField) {
  auto bar = entry(MenuKind::Menu, "bar");
  auto edit = entry(MenuKind::Submenu, "edit", "Edit");
  edit->items = {predefined("Copy"), predefined("Cut"), predefined("Paste"),
                 predefined("SelectAll")};
  bar->items = {edit};
  presenter->set_window_menu(bar, record);

  SetWindowTextW(field, L"zentario");
  SendMessageW(field, EM_SETSEL, 0, -1);
  empty_clipboard();
  choose(0, 0);  // Copy
  EXPECT_TRUE(pump_until([] { return clipboard_text() == L"zentario"; })) << "clipboard";

  SendMessageW(field, EM_SETSEL, 0, 3);
  choose(0, 1);  // Cut
  EXPECT_TRUE(pump_until([this] { return window_text(field) == L"tario"; }))
      << "field: " << ::testing::PrintToString(window_text(field));
  EXPECT_EQ(clipboard_text(), L"zen");

  SendMessageW(field, EM_SETSEL, 5, 5);
  choose(0, 2);  // Paste
  EXPECT_TRUE(pump_until([this] { return window_text(field) == L"tariozen"; }))
      << "field: " << ::testing::PrintToString(window_text(field));

  // Wine's edit field has no Ctrl+A of its own (Windows' has): what shows
  // here is the field receiving the keys, Control held.
  static WNDPROC field_procedure = nullptr;
  static bool control_a = false;
  control_a = false;
  field_procedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
      field, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_KEYDOWN && wparam == 'A' && GetKeyState(VK_CONTROL) < 0) control_a = true;
        return CallWindowProcW(field_procedure, window, message, wparam, lparam);
      })));
  choose(0, 3);  // Select All
  EXPECT_TRUE(pump_until([] { return control_a; })) << "no Ctrl+A reached the field";
  SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(field_procedure));
  EXPECT_THAT(activated, ElementsAre("Copy", "Cut", "Paste", "SelectAll"));
}

TEST_F(Win32MenuPresenter, FullscreenTogglesTheWindow) {
  auto bar = entry(MenuKind::Menu, "bar");
  auto view = entry(MenuKind::Submenu, "view", "View");
  view->items = {predefined("Fullscreen")};
  bar->items = {view};
  presenter->set_window_menu(bar, record);
  auto backend = make_window_backend(&native);
  RECT before{};
  GetWindowRect(main, &before);

  choose(0, 0);
  EXPECT_TRUE(backend->flags().fullscreen);
  choose(0, 0);
  EXPECT_FALSE(backend->flags().fullscreen);
  RECT after{};
  GetWindowRect(main, &after);
  EXPECT_TRUE(EqualRect(&before, &after));
}

// A page's popup call, then another call while the menu is open, both made
// as the bridge makes them.
TEST_F(Win32MenuPresenter, PopupOpensAfterTheCallAndCallsGoOnWhileItIsOpen) {
  testing::ModuleCaller h;
  MenuModule menus(std::make_shared<ResourceTable>(), std::make_shared<EventHub>(), presenter);
  auto call = [&](const std::string& command, bridge::Json args) {
    return h.call(menus, command, std::move(args));
  };
  const bridge::Json item = testing::value_of(
      call("new", {{"kind", "MenuItem"}, {"options", {{"id", "one"}, {"text", "One"}}}}));
  const bridge::Json menu = testing::value_of(
      call("new", {{"kind", "Menu"}, {"options", {{"items", {{item[0], "MenuItem"}}}}}}));
  ASSERT_TRUE(menu.is_array()) << menu.dump();

  struct Watch {
    bool in_popup_call = false;
    bool open_during_call = false;
    std::function<void()> while_open;
    bool done = false;
  };
  static Watch watch;
  watch = Watch{};
  watch.while_open = [&] {
    auto text = call("text", {{"rid", item[0]}, {"kind", "MenuItem"}});
    EXPECT_EQ(testing::value_of(text), "One");
  };
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND open_menu = FindWindowW(L"#32768", nullptr);
    if (open_menu == nullptr || !IsWindowVisible(open_menu) || watch.done) return;
    watch.done = true;
    if (watch.in_popup_call) {
      watch.open_during_call = true;  // another call now would wait on the held lock for ever
    } else {
      watch.while_open();
    }
    EndMenu();
  });

  watch.in_popup_call = true;
  const auto popped =
      call("popup", {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"x", 10}, {"y", 10}}}});
  watch.in_popup_call = false;
  EXPECT_TRUE(popped && popped->ok());
  EXPECT_TRUE(pump_until([] { return watch.done; })) << "the menu never opened";
  KillTimer(nullptr, timer);
  EXPECT_FALSE(watch.open_during_call) << "the menu's loop ran inside the page's call";
}

}  // namespace
}  // namespace zentario::shell
