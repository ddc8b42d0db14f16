#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "module_harness.h"
#include "shell/accelerator.h"
#include "shell/event_hub.h"
#include "shell/event_module.h"
#include "shell/image_module.h"
#include "shell/menu_module.h"
#include "shell/path_module.h"
#include "shell/resources_module.h"
#include "shell/webview_module.h"
#include "shell/window_module.h"

namespace zentario::modules {
namespace {

using bridge::Json;
using testing::error_of;
using testing::Harness;
using ::testing::HasSubstr;
using testing::value_of;

// A 2x1 PNG: one opaque red pixel, one half-transparent blue one.
const unsigned char kTwoPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
    0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(ImageAndResources, RoundTripFromBytesToRgbaAndClose) {
  Harness h;
  auto resources = std::make_shared<ResourceTable>();
  ImageModule images(resources);
  ResourcesModule closer(resources);

  Json bytes = Json::array();
  for (unsigned char b : kTwoPixelPng) bytes.push_back(b);
  const auto made = h.call(images, "from_bytes", {{"bytes", bytes}});
  ASSERT_TRUE(made && made->ok()) << error_of(made);
  const auto rid = made->value.get<std::uint32_t>();

  EXPECT_EQ(value_of(h.call(images, "size", {{"rid", rid}})), (Json{{"width", 2}, {"height", 1}}));
  const auto rgba = h.call(images, "rgba", {{"rid", rid}});
  ASSERT_TRUE(rgba && rgba->kind == bridge::Answer::Kind::Raw);
  EXPECT_EQ(rgba->bytes, std::string("\xff\x00\x00\xff\x00\x00\xff\x80", 8));

  EXPECT_EQ(value_of(h.call(closer, "close", {{"rid", rid}})), Json(nullptr));
  EXPECT_EQ(resources->size(), 0u);
  EXPECT_EQ(error_of(h.call(closer, "close", {{"rid", rid}})), unknown_resource_error(rid));
  EXPECT_EQ(error_of(h.call(images, "size", {{"rid", rid}})), unknown_resource_error(rid));
}

TEST(ImageAndResources, RefusesWhatIsNotAnImage) {
  Harness h;
  auto resources = std::make_shared<ResourceTable>();
  ImageModule images(resources);
  EXPECT_THAT(error_of(h.call(images, "from_bytes", {{"bytes", Json::array({1, 2, 3})}})),
              HasSubstr("failed to decode the image"));
  EXPECT_THAT(error_of(h.call(images, "new",
                              {{"rgba", Json::array({1, 2, 3})}, {"width", 1}, {"height", 1}})),
              HasSubstr("need 4"));
  EXPECT_EQ(error_of(h.call(images, "from_bytes", {{"bytes", Json::array({1, 256})}})),
            "invalid args `bytes` for command `from_bytes`: expected an array of bytes");
  EXPECT_EQ(error_of(h.call(images, "size", Json::object())),
            "command size missing required key rid");
  EXPECT_THAT(error_of(h.call(images, "from_path", {{"path", "/nonexistent/image.png"}})),
              HasSubstr("failed to read"));
  const auto made =
      h.call(images, "new", {{"rgba", Json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}});
  ASSERT_TRUE(made && made->ok());
  // A menu command given an image's number finds no menu.
  MenuModule menus(resources, std::make_shared<EventHub>(), nullptr);
  EXPECT_EQ(error_of(h.call(menus, "text", {{"rid", made->value}, {"kind", "MenuItem"}})),
            unknown_resource_error(made->value.get<std::uint32_t>()));
}

TEST(Events, ListenersGetEmittedEventsUntilTheyUnlisten) {
  Harness h;
  auto hub = std::make_shared<EventHub>();
  EventModule events(hub);

  const auto listened =
      h.call(events, "listen",
             {{"event", "greeting"}, {"target", {{"kind", "Any"}}}, {"handler", "__CHANNEL__:77"}});
  ASSERT_TRUE(listened && listened->ok()) << error_of(listened);
  EXPECT_EQ(
      value_of(h.call(events, "emit", {{"event", "greeting"}, {"payload", {{"hello", "page"}}}})),
      Json(nullptr));
  ASSERT_EQ(h.view->scripts.size(), 1u);
  EXPECT_THAT(h.view->scripts[0], HasSubstr("77"));
  EXPECT_THAT(h.view->scripts[0], HasSubstr("\"hello\":\"page\""));

  // Another event name and another target label reach nobody.
  h.call(events, "emit", {{"event", "other"}});
  h.call(events, "listen",
         {{"event", "labelled"}, {"target", "settings"}, {"handler", "__CHANNEL__:78"}});
  h.call(events, "emit_to", {{"event", "labelled"}, {"target", "main"}});
  EXPECT_EQ(h.view->scripts.size(), 1u);
  h.call(events, "emit_to", {{"event", "labelled"}, {"target", "settings"}});
  EXPECT_EQ(h.view->scripts.size(), 2u);

  h.call(events, "unlisten", {{"event", "greeting"}, {"eventId", listened->value}});
  h.call(events, "emit", {{"event", "greeting"}});
  EXPECT_EQ(h.view->scripts.size(), 2u);
}

TEST(Events, RejectBadNamesAndHandlers) {
  Harness h;
  EventModule events(std::make_shared<EventHub>());
  EXPECT_THAT(error_of(h.call(events, "emit", {{"event", "no spaces"}})),
              HasSubstr("invalid args `event` for command `emit`"));
  EXPECT_EQ(error_of(h.call(events, "listen", {{"event", "x"}})),
            "command listen missing required key handler");
  EXPECT_THAT(error_of(h.call(events, "emit_to", {{"event", "x"}, {"target", {{"kind", "Nope"}}}})),
              HasSubstr("unknown target kind"));
  bool handled = true;
  h.call(events, "subscribe", {{"event", "x"}}, &handled);
  EXPECT_FALSE(handled);
}

class FakePresenter : public MenuPresenter {
 public:
  void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
             MenuActivation on_activate) override {
    shown = menu;
    shown_at = at;
    activate = std::move(on_activate);
  }
  void set_window_menu(const std::shared_ptr<MenuEntry>& menu, MenuActivation a) override {
    bar = menu;
    activate = std::move(a);
  }
  void refresh() override { ++refreshes; }

  std::shared_ptr<MenuEntry> shown;
  std::optional<PhysicalPosition> shown_at;
  std::shared_ptr<MenuEntry> bar;
  MenuActivation activate;
  int refreshes = 0;
};

TEST(Menus, BuildEditShowAndActivate) {
  Harness h;
  auto resources = std::make_shared<ResourceTable>();
  auto hub = std::make_shared<EventHub>();
  auto presenter = std::make_shared<FakePresenter>();
  MenuModule menus(resources, hub, presenter);
  EventModule events(hub);
  h.call(events, "listen", {{"event", std::string(kMenuEvent)}, {"handler", "__CHANNEL__:5"}});

  const Json menu = value_of(h.call(menus, "new", {{"kind", "Menu"}}));
  const Json save = value_of(
      h.call(menus, "new",
             {{"kind", "MenuItem"},
              {"options", {{"id", "save"}, {"text", "Save"}, {"accelerator", "CmdOrCtrl+S"}}},
              {"handler", "__CHANNEL__:9"}}));
  const Json wrap = value_of(
      h.call(menus, "new", {{"kind", "Check"}, {"options", {{"id", "wrap"}, {"text", "Wrap"}}}}));
  const Json separator = value_of(
      h.call(menus, "new", {{"kind", "Predefined"}, {"options", {{"item", "Separator"}}}}));
  ASSERT_TRUE(menu.is_array() && save.is_array() && wrap.is_array() && separator.is_array());
  EXPECT_EQ(save[1], "save");

  const Json menu_ref = {{"rid", menu[0]}, {"kind", "Menu"}};
  h.call(menus, "append",
         {{"rid", menu[0]},
          {"kind", "Menu"},
          {"items",
           Json::array({Json::array({save[0], "MenuItem"}), Json::array({wrap[0], "Check"})})}});
  h.call(menus, "insert",
         {{"rid", menu[0]},
          {"kind", "Menu"},
          {"items", Json::array({separator[0], "Predefined"})},
          {"position", 1}});
  const Json items = value_of(h.call(menus, "items", {{"rid", menu[0]}, {"kind", "Menu"}}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0][1], "save");
  EXPECT_EQ(items[1][2], "Predefined");
  EXPECT_EQ(items[2][1], "wrap");
  EXPECT_EQ(value_of(h.call(menus, "get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "wrap"}})),
            items[2]);
  EXPECT_EQ(value_of(h.call(menus, "get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "nope"}})),
            Json(nullptr));

  h.call(menus, "set_text", {{"rid", save[0]}, {"kind", "MenuItem"}, {"text", "Save As"}});
  EXPECT_EQ(value_of(h.call(menus, "text", {{"rid", save[0]}, {"kind", "MenuItem"}})), "Save As");
  h.call(menus, "set_enabled", {{"rid", save[0]}, {"kind", "MenuItem"}, {"enabled", false}});
  EXPECT_EQ(value_of(h.call(menus, "is_enabled", {{"rid", save[0]}, {"kind", "MenuItem"}})), false);
  EXPECT_THAT(error_of(h.call(menus, "is_checked", {{"rid", save[0]}, {"kind", "MenuItem"}})),
              HasSubstr("not a check item"));
  EXPECT_THAT(
      error_of(h.call(menus, "set_accelerator",
                      {{"rid", save[0]}, {"kind", "MenuItem"}, {"accelerator", "Hyper+S"}})),
      HasSubstr("unknown modifier"));

  EXPECT_EQ(value_of(h.call(menus, "popup",
                            {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"x", 10}, {"y", 20}}}})),
            Json(nullptr));
  ASSERT_TRUE(presenter->shown && presenter->activate);
  EXPECT_EQ(presenter->shown_at->x, 10);

  // The user picks "Save As", then the check item.
  const auto scripts_before = h.view->scripts.size();
  presenter->activate(presenter->shown->items[0]);
  ASSERT_EQ(h.view->scripts.size(), scripts_before + 2);  // its handler, then the menu event
  EXPECT_THAT(h.view->scripts[scripts_before], HasSubstr("\"save\""));
  presenter->activate(presenter->shown->items[2]);
  EXPECT_EQ(value_of(h.call(menus, "is_checked", {{"rid", wrap[0]}, {"kind", "Check"}})), true);

  EXPECT_EQ(value_of(h.call(menus, "set_as_window_menu", {{"rid", menu[0]}, {"kind", "Menu"}})),
            Json(nullptr));
  EXPECT_EQ(presenter->bar, presenter->shown);
  const int refreshes = presenter->refreshes;
  EXPECT_EQ(
      value_of(h.call(menus, "remove_at", {{"rid", menu[0]}, {"kind", "Menu"}, {"position", 1}})),
      items[1]);
  EXPECT_GT(presenter->refreshes, refreshes);
  EXPECT_EQ(value_of(h.call(menus, "set_as_app_menu", {{"rid", menu[0]}, {"kind", "Menu"}})),
            Json(nullptr));
  EXPECT_THAT(error_of(h.call(
                  menus, "append",
                  {{"rid", menu[0]}, {"kind", "Menu"}, {"items", Json::array({menu[0], "Menu"})}})),
              HasSubstr("can't hold itself"));
}

TEST(Accelerators, ParseTheUsualSpellings) {
  struct Case {
    const char* text;
    bool ok;
    bool control, shift, alt, super;
    const char* key;
  };
  const Case cases[] = {
      {"CmdOrCtrl+Shift+k", true, true, true, false, false, "K"},
      {"alt+F4", true, false, false, true, false, "F4"},
      {"Super+Space", true, false, false, false, true, "Space"},
      {"Ctrl++", true, true, false, false, false, "Plus"},
      {"Ctrl+Esc", true, true, false, false, false, "Escape"},
      {"Ctrl+", false, false, false, false, false, ""},
      {"Ctrl+F25", false, false, false, false, false, ""},
      {"Hyper+A", false, false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    auto parsed = parse_accelerator(c.text);
    ASSERT_EQ(parsed.ok(), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(parsed->control, c.control) << c.text;
    EXPECT_EQ(parsed->shift, c.shift) << c.text;
    EXPECT_EQ(parsed->alt, c.alt) << c.text;
    EXPECT_EQ(parsed->super, c.super) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

class FakeWindow : public WindowBackend {
 public:
  bool exists() const override { return true; }
  double scale_factor() const override { return 2; }
  PhysicalPosition inner_position() const override { return {20, 40}; }
  PhysicalPosition outer_position() const override { return {10, 10}; }
  PhysicalSize inner_size() const override { return {2560, 1640}; }
  PhysicalSize outer_size() const override { return {2580, 1690}; }
  WindowFlags flags() const override {
    WindowFlags f;
    f.maximized = maximized;
    return f;
  }
  std::string title() const override { return "ZENTARIO AI"; }
  Theme theme() const override { return Theme::Dark; }
  std::optional<Monitor> current_monitor() const override { return monitor(); }
  std::optional<Monitor> primary_monitor() const override { return monitor(); }
  std::optional<Monitor> monitor_from_point(double x, double) const override {
    return x < 3840 ? std::optional<Monitor>(monitor()) : std::nullopt;
  }
  std::vector<Monitor> available_monitors() const override { return {monitor()}; }
  std::optional<PhysicalPosition> cursor_position() const override { return std::nullopt; }
  void toggle_maximize() override { maximized = !maximized; }
  bool webview_exists() const override { return true; }
  PhysicalPosition webview_position() const override { return {0, 0}; }
  PhysicalSize webview_size() const override { return {2560, 1640}; }
  void on_change(std::function<void(WindowChange)>) override {}

  static Monitor monitor() {
    Monitor m;
    m.name = "screen";
    m.size = {3840, 2160};
    m.work_area_size = {3840, 2100};
    m.scale_factor = 2;
    return m;
  }
  bool maximized = false;
};

TEST(WindowAndWebview, AnswerStateAndToggleMaximize) {
  Harness h;
  auto window = std::make_shared<FakeWindow>();
  WindowModule module(window);
  WebviewModule webview(window);
  EXPECT_EQ(value_of(h.call(module, "inner_size")), (Json{{"width", 2560}, {"height", 1640}}));
  EXPECT_EQ(value_of(h.call(module, "outer_position")), (Json{{"x", 10}, {"y", 10}}));
  EXPECT_EQ(value_of(h.call(module, "scale_factor")), 2.0);
  EXPECT_EQ(value_of(h.call(module, "title")), "ZENTARIO AI");
  EXPECT_EQ(value_of(h.call(module, "theme")), "dark");
  EXPECT_EQ(value_of(h.call(module, "cursor_position")), Json(nullptr));
  EXPECT_EQ(value_of(h.call(module, "get_all_windows")), Json::array({"main"}));
  EXPECT_EQ(value_of(h.call(module, "current_monitor"))["workArea"]["size"]["height"], 2100);
  EXPECT_EQ(value_of(h.call(module, "monitor_from_point", {{"x", 5000}, {"y", 0}})), Json(nullptr));
  EXPECT_EQ(error_of(h.call(module, "monitor_from_point", {{"x", 1}})),
            "command monitor_from_point missing required key y");
  EXPECT_EQ(value_of(h.call(module, "is_maximized")), false);
  h.call(module, "internal_toggle_maximize");
  EXPECT_EQ(value_of(h.call(module, "is_maximized")), true);
  bool handled = true;
  h.call(module, "set_size", {{"value", 1}}, &handled);
  EXPECT_FALSE(handled);

  EXPECT_EQ(value_of(h.call(webview, "get_all_webviews")),
            Json::array({{{"windowLabel", "main"}, {"label", "main"}}}));
  EXPECT_EQ(value_of(h.call(webview, "webview_size")), (Json{{"width", 2560}, {"height", 1640}}));
  EXPECT_EQ(value_of(h.call(webview, "internal_toggle_devtools")), false);
}

TEST(PathModule, AnswersWithThePlatformRulesAndArgumentTexts) {
  Harness h;
  PathModule posix("ai.zentario.desktop", PathFlavor::Posix);
  EXPECT_EQ(value_of(h.call(posix, "join", {{"paths", Json::array({"/a", "b", "../c"})}})), "/a/c");
  EXPECT_EQ(value_of(h.call(posix, "is_absolute", {{"path", "relative"}})), false);
  EXPECT_EQ(value_of(h.call(posix, "basename", {{"path", "/x/y.txt"}, {"ext", ".txt"}})), "y");
  EXPECT_EQ(error_of(h.call(posix, "join", {{"paths", "/a"}})),
            "invalid args `paths` for command `join`: expected an array of strings");
  EXPECT_EQ(error_of(h.call(posix, "dirname", Json::object())),
            "command dirname missing required key path");
  EXPECT_EQ(error_of(h.call(posix, "resolve_directory", {{"directory", "nowhere"}})),
            "unknown directory `nowhere`");
  const Json app_data =
      value_of(h.call(posix, "resolve_directory", {{"directory", "appData"}, {"path", "x"}}));
  ASSERT_TRUE(app_data.is_string());
  EXPECT_THAT(app_data.get<std::string>(), ::testing::EndsWith("ai.zentario.desktop/x"));
}

}  // namespace
}  // namespace zentario::modules
