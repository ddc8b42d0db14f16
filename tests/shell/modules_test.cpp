/*
 * Unit tests for the shell's modules, each one driven through ModuleCaller and built on shared
 * pieces the test owns. A ResourceTable numbers images and menu entries, an EventHub carries
 * listen and emit between EventModule and MenuModule, and fake presenter and window backends
 * record what the modules ask of the platform. The image tests cover decoding, the caps on sides,
 * pixel bytes and memory, and closing. The menu tests cover building, editing, showing and
 * activating, refusing cycles and trees too deep or too wide, and how texts and item lists count
 * against the table's byte bound. Further tests cover thrown failures in the command table, what a
 * new document releases, accelerator parsing, window and webview answers, and path commands.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "bridge/command_table.h"
#include "bridge/worker_pool.h"
#include "image_fixtures.h"
#include "shell/accelerator.h"
#include "shell/event_hub.h"
#include "shell/event_module.h"
#include "shell/image_limits.h"
#include "shell/image_module.h"
#include "shell/menu_module.h"
#include "shell/path_module.h"
#include "shell/resources_module.h"
#include "shell/webview_module.h"
#include "shell/window_module.h"
#include "support/allocation_limit.h"
#include "support/module_caller.h"
#include "support/runners.h"

namespace zentario::shell {
namespace {

using bridge::Json;
using testing::error_of;
using ::testing::HasSubstr;
using testing::kHugePng;
using testing::ModuleCaller;
using testing::value_of;

// A 2x1 PNG: one opaque red pixel, one half-transparent blue one.
const unsigned char kTwoPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
    0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
    0xcf, 0xc0, 0x00, 0x42, 0x0d, 0x00, 0x0f, 0x7a, 0x03, 0x7e, 0x77, 0xe9, 0x7f, 0x97, 0x00,
    0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Decodes a PNG, reads back its size and pixels, then closes it and checks that every later use of
// the number fails with the unknown-resource error.
TEST(ImageAndResources, RoundTripFromBytesToRgbaAndClose) {
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  testing::InlineRunner workers;
  ImageModule images(resources, workers);
  ResourcesModule closer(resources);

  Json bytes = Json::array();
  for (unsigned char b : kTwoPixelPng) bytes.push_back(b);
  const auto made = h.call(images, "from_bytes", {{"bytes", bytes}});
  ASSERT_TRUE(made && made->ok()) << error_of(made);
  // The rid is the table's number for the decoded image, and the later commands name the image by
  // it.
  const auto rid = made->value.get<std::uint32_t>();

  EXPECT_EQ(value_of(h.call(images, "size", {{"rid", rid}})), (Json{{"width", 2}, {"height", 1}}));
  const auto rgba = h.call(images, "rgba", {{"rid", rid}});
  // rgba answers Raw bytes, not JSON, at 4 bytes per pixel in row order, so a 2x1 image gives 8
  // bytes.
  ASSERT_TRUE(rgba && rgba->kind == bridge::Answer::Kind::Raw);
  EXPECT_EQ(rgba->bytes, std::string("\xff\x00\x00\xff\x00\x00\xff\x80", 8));

  EXPECT_EQ(value_of(h.call(closer, "close", {{"rid", rid}})), Json(nullptr));
  EXPECT_EQ(resources->size(), 0u);
  // Closing the same number a second time is an error, not a no-op.
  EXPECT_EQ(error_of(h.call(closer, "close", {{"rid", rid}})), unknown_resource_error(rid));
  EXPECT_EQ(error_of(h.call(images, "size", {{"rid", rid}})), unknown_resource_error(rid));
}

TEST(ImageAndResources, RefusesWhatIsNotAnImage) {
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  testing::InlineRunner workers;
  ImageModule images(resources, workers);
  EXPECT_THAT(error_of(h.call(images, "from_bytes", {{"bytes", Json::array({1, 2, 3})}})),
              HasSubstr("failed to decode the image"));
  // Three bytes are too few for a 1x1 image, which needs width*height*4 = 4.
  EXPECT_THAT(error_of(h.call(images, "new",
                              {{"rgba", Json::array({1, 2, 3})}, {"width", 1}, {"height", 1}})),
              HasSubstr("need 4"));
  // 256 does not fit in a byte, so the whole array is refused as an argument error before any
  // decoding.
  EXPECT_EQ(error_of(h.call(images, "from_bytes", {{"bytes", Json::array({1, 256})}})),
            "invalid args `bytes` for command `from_bytes`: expected an array of bytes");
  // A missing rid is reported by its key name before anything is looked up.
  EXPECT_EQ(error_of(h.call(images, "size", Json::object())),
            "command size missing required key rid");
  EXPECT_THAT(error_of(h.call(images, "from_path", {{"path", "/nonexistent/image.png"}})),
              HasSubstr("failed to read"));
  const auto made =
      h.call(images, "new", {{"rgba", Json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}});
  ASSERT_TRUE(made && made->ok());
  // A menu command given an image's number finds no menu.
  MenuModule menus(resources, std::make_shared<EventHub>(), nullptr);
  // The error text is the same as for a number that was never issued.
  EXPECT_EQ(error_of(h.call(menus, "text", {{"rid", made->value}, {"kind", "MenuItem"}})),
            unknown_resource_error(made->value.get<std::uint32_t>()));
}

// Builds a JSON array of numbers from 0 to 255, the form in which pages send image bytes.
Json byte_array(const unsigned char* bytes, std::size_t size) {
  Json array = Json::array();
  for (std::size_t i = 0; i < size; ++i) array.push_back(bytes[i]);
  return array;
}

// Sizes on both sides of check_image_size's caps. A side over 16384 is refused, and so is
// width*height*4 over 256 MiB: 8192x8192 is exactly 268,435,456 bytes and passes, while 8192x8193
// fails by one row. 16384x16384 has legal sides but 1 GiB of pixels. The UINT64_MAX sides must be
// refused even though width*height*4 would wrap around in 64 bits. 0x0 is allowed.
TEST(ImageLimits, SidesAndPixelBytesAreCapped) {
  struct Case {
    std::uint64_t width, height;
    bool ok;
  };
  const Case cases[] = {
      {0, 0, true},           {1, 1, true},           {16384, 1, true},
      {16385, 1, false},      {1, 16385, false},      {8192, 8192, true},  // 256 MiB exactly
      {8192, 8193, false},    {16384, 16384, false},  {65535, 65535, false},
      {UINT64_MAX, 1, false}, {1, UINT64_MAX, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(check_image_size(c.width, c.height).ok(), c.ok) << c.width << "x" << c.height;
  }
  // The error names the refused size as width x height.
  EXPECT_THAT(check_image_size(65535, 65535).error(), HasSubstr("65535x65535"));
}

TEST(ImageAndResources, RefusesHostileSizesWithAnError) {
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  testing::InlineRunner workers;
  ImageModule images(resources, workers);
  // Refused from the header, before any pixel memory is taken. Wine's WIC
  // decodes the whole image while opening it, and fails there instead.
  const std::string huge =
      error_of(h.call(images, "from_bytes", {{"bytes", byte_array(kHugePng, sizeof kHugePng)}}));
#ifdef _WIN32
  EXPECT_THAT(huge, ::testing::AnyOf(HasSubstr("the image is too large: 65535x65535"),
                                     HasSubstr("failed to decode the image")));
#else
  EXPECT_THAT(huge, HasSubstr("the image is too large: 65535x65535"));
#endif
  // 70 bytes of BMP that declare 20000x20000 pixels: every decoder here reads
  // its header alone first, so the size check itself refuses it.
  const unsigned char huge_bmp[] = {
      0x42, 0x4d, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x00, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x20, 0x4e, 0x00, 0x00, 0x20, 0x4e, 0x00, 0x00, 0x01, 0x00,
      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13, 0x0b, 0x00, 0x00,
      0x13, 0x0b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  EXPECT_THAT(
      error_of(h.call(images, "from_bytes", {{"bytes", byte_array(huge_bmp, sizeof huge_bmp)}})),
      HasSubstr("the image is too large: 20000x20000"));
  // A side of 16385 is refused on its own, even with zero height and therefore zero pixel bytes.
  EXPECT_THAT(
      error_of(h.call(images, "new", {{"rgba", Json::array()}, {"width", 16385}, {"height", 0}})),
      HasSubstr("too large"));
  // No refused image may take up a number in the table.
  EXPECT_EQ(resources->size(), 0u);
}

// A std::bad_alloc, a JSON lookup error raised inside answers_with, and a thrown non-exception
// value each become the call's error instead of escaping handle.
TEST(CommandTable, AFailureInAHandlerBecomesTheCallsError) {
  struct Thrower : bridge::Module {
    std::string_view name() const override { return "thrower"; }
    bridge::Commands commands() override {
      // The table is static, built once and shared by every Thrower, and bind_commands ties it to
      // this instance.
      static const bridge::CommandTable<Thrower> table = {
          {"alloc", [](Thrower&, const bridge::Invocation&) { throw std::bad_alloc(); }},
          {"json", bridge::answers_with<Thrower>(
                       [](Thrower&, const bridge::Invocation& c) -> Expected<Json> {
                         // at throws when the key is missing, and the exception's own text must
                         // follow the "the command failed: " prefix.
                         return Json(c.args.json().at("missing").get<int>());
                       })},
          {"other", [](Thrower&, const bridge::Invocation&) { throw 42; }},
      };
      return bridge::bind_commands(table, *this);
    }
  } module;
  ModuleCaller h;
  EXPECT_EQ(error_of(h.call(module, "alloc")), "the command failed: out of memory");
  EXPECT_THAT(error_of(h.call(module, "json")), HasSubstr("the command failed: "));
  // A thrown int carries no message, so the error is the prefix alone.
  EXPECT_EQ(error_of(h.call(module, "other")), "the command failed");
  bool handled = true;
  // A name that is not in the table is left unhandled, and handle returns false.
  h.call(module, "nothing", Json::object(), &handled);
  EXPECT_FALSE(handled);
}

// Decoding on a worker that runs out of memory answers the call; the
// program goes on.
TEST(ImageAndResources, AnImageTooLargeForMemoryFailsItsCallOnly) {
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  // A real single-worker pool, so the decoding and its running out of memory happen on another
  // thread.
  bridge::WorkerPool workers(1);
  ImageModule images(resources, workers);
  // A 1024x1024 BMP of 24-bit pixels: 4 MiB as RGBA.
  std::string bmp = {'B', 'M'};
  // put32 and put16 append values little-endian, the byte order BMP headers use.
  const auto put32 = [&bmp](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bmp.push_back(static_cast<char>(value >> shift));
  };
  const auto put16 = [&bmp](std::uint16_t value) {
    bmp.push_back(static_cast<char>(value));
    bmp.push_back(static_cast<char>(value >> 8));
  };
  // File header: the total size, a reserved zero, and the offset of the pixels, which is 54 (a
  // 14-byte file header plus a 40-byte info header).
  put32(54 + 1024 * 1024 * 3);
  put32(0);
  put32(54);
  // Info header: its own size of 40, a width and height of 1024, one plane, 24 bits per pixel,
  // then six zero fields (no compression, and defaults for the rest).
  put32(40);
  put32(1024);
  put32(1024);
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  // Fills 1024*1024*3 = 3,145,728 pixel bytes with one value, so the file is 3 MiB plus 54 bytes.
  bmp.resize(54 + 1024 * 1024 * 3, '\x7f');

  std::optional<bridge::Answer> answer;
  {
    // The file's 3 MiB still fit; the decoded pixels do not.
    const testing::AllocationLimit limit(std::size_t{3584} << 10);
    // call_raw hands over the BMP as raw bytes, so no large JSON array has to be built while the
    // limit is in force.
    answer = h.call_raw(images, "from_bytes", std::move(bmp));
  }
  EXPECT_EQ(error_of(answer), "the command failed: out of memory");
  EXPECT_EQ(resources->size(), 0u);
  // Once the limit is gone, the same pool decodes a small image, which shows that it outlived the
  // failure.
  const auto pixel = h.call(images, "from_bytes",
                            {{"bytes", byte_array(testing::kPixelPng, sizeof testing::kPixelPng)}});
  EXPECT_TRUE(pixel && pixel->ok()) << error_of(pixel);
}

TEST(Events, ListenersGetEmittedEventsUntilTheyUnlisten) {
  ModuleCaller h;
  auto hub = std::make_shared<EventHub>();
  EventModule events(hub);

  // Listens on channel 77 with target kind Any, and emit then pushes a script to that channel
  // carrying the payload.
  const auto listened =
      h.call(events, "listen",
             {{"event", "greeting"}, {"target", {{"kind", "Any"}}}, {"handler", "__CHANNEL__:77"}});
  ASSERT_TRUE(listened && listened->ok()) << error_of(listened);
  EXPECT_EQ(
      value_of(h.call(events, "emit", {{"event", "greeting"}, {"payload", {{"hello", "page"}}}})),
      Json(nullptr));
  ASSERT_EQ(h.view().scripts().size(), 1u);
  EXPECT_THAT(h.view().scripts()[0], HasSubstr("77"));
  EXPECT_THAT(h.view().scripts()[0], HasSubstr("\"hello\":\"page\""));

  // Another event name and another target label reach nobody.
  h.call(events, "emit", {{"event", "other"}});
  h.call(events, "listen",
         {{"event", "labelled"}, {"target", "settings"}, {"handler", "__CHANNEL__:78"}});
  // The listener's target is "settings", so emit_to "main" reaches nobody and the count stays at
  // 1, while emit_to "settings" adds one.
  h.call(events, "emit_to", {{"event", "labelled"}, {"target", "main"}});
  EXPECT_EQ(h.view().scripts().size(), 1u);
  h.call(events, "emit_to", {{"event", "labelled"}, {"target", "settings"}});
  EXPECT_EQ(h.view().scripts().size(), 2u);

  // listen's answer is the event id that unlisten takes, and after unlisten the same emit reaches
  // nobody.
  h.call(events, "unlisten", {{"event", "greeting"}, {"eventId", listened->value}});
  h.call(events, "emit", {{"event", "greeting"}});
  EXPECT_EQ(h.view().scripts().size(), 2u);
}

TEST(Events, RejectBadNamesAndHandlers) {
  ModuleCaller h;
  EventModule events(std::make_shared<EventHub>());
  // A space makes the event name invalid, and it is reported as an argument error.
  EXPECT_THAT(error_of(h.call(events, "emit", {{"event", "no spaces"}})),
              HasSubstr("invalid args `event` for command `emit`"));
  EXPECT_EQ(error_of(h.call(events, "listen", {{"event", "x"}})),
            "command listen missing required key handler");
  EXPECT_THAT(error_of(h.call(events, "emit_to", {{"event", "x"}, {"target", {{"kind", "Nope"}}}})),
              HasSubstr("unknown target kind"));
  bool handled = true;
  // subscribe is not a command of this module, so handle returns false.
  h.call(events, "subscribe", {{"event", "x"}}, &handled);
  EXPECT_FALSE(handled);
}

// Records the menu, position and callback that the module hands over for a popup or for the
// window's menu bar, and counts refreshes, so a test can fire activations by hand afterwards.
class FakePresenter : public MenuPresenter {
 public:
  void popup(const std::shared_ptr<MenuEntry>& menu, std::optional<PhysicalPosition> at,
             MenuActivation on_activate) override {
    shown = menu;
    shown_at = at;
    activate = std::move(on_activate);
  }
  // Uses the same activation slot as popup, so whichever of the two was called last decides what
  // activate runs.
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
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  auto hub = std::make_shared<EventHub>();
  auto presenter = std::make_shared<FakePresenter>();
  MenuModule menus(resources, hub, presenter);
  EventModule events(hub);
  h.call(events, "listen", {{"event", std::string(kMenuEvent)}, {"handler", "__CHANNEL__:5"}});

  // new answers an array whose first element is the rid and whose second is the id (save[1] ==
  // "save").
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
  // Inserting at position 1 puts the separator between save and wrap, giving the order save,
  // separator, wrap.
  h.call(menus, "insert",
         {{"rid", menu[0]},
          {"kind", "Menu"},
          {"items", Json::array({separator[0], "Predefined"})},
          {"position", 1}});
  // Each item comes back as [rid, id, kind].
  const Json items = value_of(h.call(menus, "items", {{"rid", menu[0]}, {"kind", "Menu"}}));
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0][1], "save");
  EXPECT_EQ(items[1][2], "Predefined");
  EXPECT_EQ(items[2][1], "wrap");
  EXPECT_EQ(value_of(h.call(menus, "get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "wrap"}})),
            items[2]);
  // get answers null, not an error, for an id that appears nowhere in the tree.
  EXPECT_EQ(value_of(h.call(menus, "get", {{"rid", menu[0]}, {"kind", "Menu"}, {"id", "nope"}})),
            Json(nullptr));

  h.call(menus, "set_text", {{"rid", save[0]}, {"kind", "MenuItem"}, {"text", "Save As"}});
  EXPECT_EQ(value_of(h.call(menus, "text", {{"rid", save[0]}, {"kind", "MenuItem"}})), "Save As");
  h.call(menus, "set_enabled", {{"rid", save[0]}, {"kind", "MenuItem"}, {"enabled", false}});
  EXPECT_EQ(value_of(h.call(menus, "is_enabled", {{"rid", save[0]}, {"kind", "MenuItem"}})), false);
  // Only Check items have a checked state, so asking a plain item is an error.
  EXPECT_THAT(error_of(h.call(menus, "is_checked", {{"rid", save[0]}, {"kind", "MenuItem"}})),
              HasSubstr("not a check item"));
  EXPECT_THAT(
      error_of(h.call(menus, "set_accelerator",
                      {{"rid", save[0]}, {"kind", "MenuItem"}, {"accelerator", "Hyper+S"}})),
      HasSubstr("unknown modifier"));

  // popup hands the menu and the position {10, 20} to the presenter and leaves its activation
  // callback there.
  EXPECT_EQ(value_of(h.call(menus, "popup",
                            {{"rid", menu[0]}, {"kind", "Menu"}, {"at", {{"x", 10}, {"y", 20}}}})),
            Json(nullptr));
  ASSERT_TRUE(presenter->shown && presenter->activate);
  EXPECT_EQ(presenter->shown_at->x, 10);

  // The user picks "Save As", then the check item.
  const auto scripts_before = h.view().scripts().size();
  // Activating save runs its own channel-9 handler first and then the kMenuEvent listener on
  // channel 5, which makes two scripts.
  presenter->activate(presenter->shown->items[0]);
  ASSERT_EQ(h.view().scripts().size(), scripts_before + 2);  // its handler, then the menu event
  EXPECT_THAT(h.view().scripts()[scripts_before], HasSubstr("\"save\""));
  // Activating the Check item turns its state from unchecked to checked.
  presenter->activate(presenter->shown->items[2]);
  EXPECT_EQ(value_of(h.call(menus, "is_checked", {{"rid", wrap[0]}, {"kind", "Check"}})), true);

  EXPECT_EQ(value_of(h.call(menus, "set_as_window_menu", {{"rid", menu[0]}, {"kind", "Menu"}})),
            Json(nullptr));
  // The bar and the popup are the same MenuEntry object.
  EXPECT_EQ(presenter->bar, presenter->shown);
  const int refreshes = presenter->refreshes;
  // remove_at answers the removed item's triple (here the separator), and because the menu is the
  // window's bar, the presenter is refreshed.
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

// Menus a page builds to hurt: cycles, and trees too deep or too wide to show.
class MenuTrees {
 public:
  // resources and presenter are declared before menus, so both exist before the MenuModule that
  // takes them is built.
  MenuTrees() : menus(resources, std::make_shared<EventHub>(), presenter) {}

  // Answers only the rid of a new entry of the given kind.
  Json make(const char* kind) { return value_of(h.call(menus, "new", {{"kind", kind}}))[0]; }
  // Appends one item to a menu, naming each by rid and kind, the form the module's arguments take.
  std::optional<bridge::Answer> append(const Json& menu, const char* menu_kind, const Json& item,
                                       const char* item_kind) {
    return h.call(menus, "append",
                  {{"rid", menu},
                   {"kind", menu_kind},
                   {"items", Json::array({Json::array({item, item_kind})})}});
  }

  ModuleCaller h;
  std::shared_ptr<ResourceTable> resources = std::make_shared<ResourceTable>();
  std::shared_ptr<FakePresenter> presenter = std::make_shared<FakePresenter>();
  MenuModule menus;
};

TEST(Menus, RefuseEveryInsertionThatMakesACycle) {
  MenuTrees t;
  const Json a = t.make("Submenu");
  const Json b = t.make("Submenu");
  const Json c = t.make("Submenu");
  const Json root = t.make("Menu");
  // Appending a to itself is refused as holding itself.
  EXPECT_THAT(error_of(t.append(a, "Submenu", a, "Submenu")), HasSubstr("can't hold itself"));
  ASSERT_TRUE(t.append(a, "Submenu", b, "Submenu")->ok());
  // a already holds b, so b holding a would close a loop.
  EXPECT_THAT(error_of(t.append(b, "Submenu", a, "Submenu")),
              HasSubstr("can't hold a menu that holds it"));
  ASSERT_TRUE(t.append(b, "Submenu", c, "Submenu")->ok());
  // a holds b, which holds c, so the loop is found two levels down.
  EXPECT_THAT(error_of(t.append(c, "Submenu", a, "Submenu")),
              HasSubstr("can't hold a menu that holds it"));
  // insert runs the same check as append, since b already holds c.
  EXPECT_THAT(error_of(t.h.call(t.menus, "insert",
                                {{"rid", c},
                                 {"kind", "Submenu"},
                                 {"items", Json::array({Json::array({b, "Submenu"})})},
                                 {"position", 0}})),
              HasSubstr("can't hold a menu that holds it"));
  // The same submenu in two places is no cycle.
  ASSERT_TRUE(t.append(root, "Menu", a, "Submenu")->ok());
  // c now sits under root directly and also under a through b, a shared branch that is allowed.
  ASSERT_TRUE(t.append(root, "Menu", c, "Submenu")->ok());

  // Every walk of the menus still ends.
  EXPECT_EQ(value_of(t.h.call(t.menus, "get", {{"rid", a}, {"kind", "Submenu"}, {"id", "none"}})),
            Json(nullptr));
  // popup and set_as_window_menu have to walk root with its shared branches and still end.
  EXPECT_EQ(value_of(t.h.call(t.menus, "popup", {{"rid", root}, {"kind", "Menu"}})), Json(nullptr));
  EXPECT_EQ(value_of(t.h.call(t.menus, "set_as_window_menu", {{"rid", root}, {"kind", "Menu"}})),
            Json(nullptr));
  // Every append to c was refused, so c holds nothing.
  EXPECT_EQ(value_of(t.h.call(t.menus, "items", {{"rid", c}, {"kind", "Submenu"}})), Json::array());
}

TEST(Menus, RefuseTreesTooDeepOrTooWideToShow) {
  MenuTrees t;
  // Built from the bottom up, the depth shows at each insertion.
  Json inner = t.make("Submenu");
  std::string refused;
  // Each pass wraps the last chain in a new Submenu, one level deeper, and the first refused
  // append ends the loop. A success comes back as the "<no error>" text, which is cleared so the
  // loop goes on.
  for (std::size_t level = 2; level <= kMaxMenuDepth + 1 && refused.empty(); ++level) {
    const Json outer = t.make("Submenu");
    refused = error_of(t.append(outer, "Submenu", inner, "Submenu"));
    if (refused == "<no error>") refused.clear();
    inner = outer;
  }
  EXPECT_THAT(refused, HasSubstr("nests deeper than 32 levels"));

  // Built from the top down, it shows when the menu is to be shown.
  const Json top = t.make("Menu");
  Json leaf = top;
  const char* leaf_kind = "Menu";
  // Top down, each new Submenu is appended empty to the current bottom, so no single append sees a
  // deep tree. The chain grows to kMaxMenuDepth + 1 submenus below top, and only a walk from top
  // at show time finds it too deep.
  for (std::size_t level = 0; level < kMaxMenuDepth + 1; ++level) {
    const Json next = t.make("Submenu");
    ASSERT_TRUE(t.append(leaf, leaf_kind, next, "Submenu")->ok()) << level;
    leaf = next;
    leaf_kind = "Submenu";
  }
  EXPECT_THAT(error_of(t.h.call(t.menus, "popup", {{"rid", top}, {"kind", "Menu"}})),
              HasSubstr("nests deeper"));
  EXPECT_THAT(error_of(t.h.call(t.menus, "set_as_window_menu", {{"rid", top}, {"kind", "Menu"}})),
              HasSubstr("nests deeper"));
  // Refused shows leave the presenter untouched.
  EXPECT_FALSE(t.presenter->shown);
  EXPECT_FALSE(t.presenter->bar);

  // Ten copies of ten copies of ...: few entries, but 10^k of them shown.
  Json wide = t.make("Submenu");
  // wide starts out as a submenu of 10 plain items.
  for (int i = 0; i < 10; ++i)
    ASSERT_TRUE(t.append(wide, "Submenu", t.make("MenuItem"), "MenuItem")->ok());
  std::string too_wide;
  // Each level holds 10 references to the level below, so the entries shown grow about tenfold per
  // level (roughly 110, 1,100, 11,000) while the table holds only a few dozen entries.
  for (int level = 0; level < 5 && too_wide.empty(); ++level) {
    const Json outer = t.make("Submenu");
    Json copies = Json::array();
    for (int i = 0; i < 10; ++i) copies.push_back(Json::array({wide, "Submenu"}));
    too_wide = error_of(
        t.h.call(t.menus, "append", {{"rid", outer}, {"kind", "Submenu"}, {"items", copies}}));
    if (too_wide == "<no error>") too_wide.clear();
    wide = outer;
  }
  EXPECT_THAT(too_wide, HasSubstr("more than 10000 entries"));

  // An edit that is fine for the submenu but not for the menu bar that
  // shows it is refused and undone.
  const Json bar = t.make("Menu");
  const Json holder = t.make("Submenu");
  ASSERT_TRUE(t.append(bar, "Menu", holder, "Submenu")->ok());
  ASSERT_TRUE(t.h.call(t.menus, "set_as_window_menu", {{"rid", bar}, {"kind", "Menu"}})->ok());
  Json chain = t.make("Submenu");
  // The chain grows to kMaxMenuDepth - 1 submenus, which is accepted on its own, but placed under
  // holder and bar it goes past the depth limit.
  for (std::size_t level = 2; level <= kMaxMenuDepth - 1; ++level) {
    const Json outer = t.make("Submenu");
    ASSERT_TRUE(t.append(outer, "Submenu", chain, "Submenu")->ok()) << level;
    chain = outer;
  }
  EXPECT_THAT(error_of(t.append(holder, "Submenu", chain, "Submenu")), HasSubstr("nests deeper"));
  // The refused append was undone, so holder is still empty.
  EXPECT_EQ(value_of(t.h.call(t.menus, "items", {{"rid", holder}, {"kind", "Submenu"}})),
            Json::array());
}

TEST(ResourceTable, ANewDocumentKeepsOnlyWhatTheWindowStillShows) {
  MenuTrees t;
  testing::InlineRunner workers;
  ImageModule images(t.resources, workers);
  // Makes a 1x1 image and answers its rid.
  const auto image = [&] {
    return value_of(t.h.call(images, "new",
                             {{"rgba", Json::array({1, 2, 3, 4})}, {"width", 1}, {"height", 1}}));
  };
  // The window's menu bar: a submenu whose item has an icon.
  const Json icon = image();
  const Json bar = t.make("Menu");
  const Json file = t.make("Submenu");
  // An Icon item names its image by rid in options.icon, which ties the image to the item.
  const Json item = value_of(t.h.call(
      t.menus, "new", {{"kind", "Icon"}, {"options", {{"id", "open"}, {"icon", icon}}}}))[0];
  ASSERT_TRUE(t.append(file, "Submenu", item, "Icon")->ok());
  ASSERT_TRUE(t.append(bar, "Menu", file, "Submenu")->ok());
  ASSERT_TRUE(t.h.call(t.menus, "set_as_window_menu", {{"rid", bar}, {"kind", "Menu"}})->ok());
  // What only the page's numbers keep: a context menu built bottom up (its
  // items made first), a loose image.
  const Json loose_item = t.make("MenuItem");
  // context is built but never shown, so only the page's numbers keep it.
  const Json context = t.make("Menu");
  ASSERT_TRUE(t.append(context, "Menu", loose_item, "MenuItem")->ok());
  const Json loose_image = image();

  // release_unused keeps what the window's menu bar reaches (bar, its submenu, the item and the
  // item's icon) and drops the rest, even the context menu that holds loose_item.
  t.resources->release_unused();

  EXPECT_EQ(t.resources->size(), 4u);
  // The icon's pixels and what the kept menu entries hold.
  std::size_t kept_menus = 0;
  for (const Json& rid : {bar, file, item})
    kept_menus += t.resources->get<MenuEntry>(rid.get<std::uint32_t>())->bytes();
  // A 1x1 image holds 4 pixel bytes, and the rest is the three kept entries' own byte counts.
  EXPECT_EQ(t.resources->bytes(), 4u + kept_menus);
  EXPECT_EQ(value_of(t.h.call(t.menus, "items", {{"rid", file}, {"kind", "Submenu"}})).size(), 1u);
  EXPECT_TRUE(t.h.call(images, "size", {{"rid", icon}})->ok());
  // Dropped numbers answer with the same error as numbers never issued.
  for (const auto& [rid, kind] : {std::pair{context, "Menu"}, std::pair{loose_item, "MenuItem"}}) {
    EXPECT_EQ(error_of(t.h.call(t.menus, "items", {{"rid", rid}, {"kind", kind}})),
              unknown_resource_error(rid.get<std::uint32_t>()));
  }
  EXPECT_EQ(error_of(t.h.call(images, "size", {{"rid", loose_image}})),
            unknown_resource_error(loose_image.get<std::uint32_t>()));
}

TEST(ResourceTable, CountAndBytesAreBounded) {
  // A resource that reports whatever byte count it is given, to hit the table's bounds exactly.
  struct Blob : Resource {
    explicit Blob(std::size_t size) : held(size) {}
    std::size_t bytes() const override { return held; }
    std::size_t held;
  };
  ResourceTable table;
  // Leaves 10 bytes of room, so an 11-byte blob goes one byte over and is refused, with the bound
  // named in the message.
  const auto big = table.add(std::make_shared<Blob>(ResourceTable::kMaxResourceBytes - 10));
  ASSERT_TRUE(big);
  EXPECT_THAT(table.add(std::make_shared<Blob>(11)).error(), HasSubstr("512 MiB"));
  // close gives the blob's bytes back to the table.
  EXPECT_TRUE(table.close(*big));
  EXPECT_EQ(table.bytes(), 0u);
  // Fills the table with kMaxResources one-byte blobs, and the next add is then refused by count
  // even though it takes zero bytes.
  for (std::size_t i = 0; i < ResourceTable::kMaxResources; ++i)
    ASSERT_TRUE(table.add(std::make_shared<Blob>(1)));
  const auto refused = table.add(std::make_shared<Blob>(0));
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), HasSubstr("too many images and menus"));
  // The page's numbers were all it had: a new document starts empty.
  table.release_unused();
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.bytes(), 0u);
}

// Texts, ids and item lists are the page's to size, so they count against
// the same bound as images: 40 items of 16 MiB must not all be kept, and
// neither may a text that grows later.
TEST(Menus, TextsIdsAndItemsCountAgainstTheTablesBound) {
  // Takes all but 40 MiB of the table's byte bound.
  struct Blob : Resource {
    std::size_t bytes() const override { return ResourceTable::kMaxResourceBytes - (40u << 20); }
  };
  const std::string refused =
      "open images and menus would hold more than 512 MiB; close some first";
  const std::string big(16u << 20, 'x');
  MenuTrees t;
  const auto item = [&](const Json& options) {
    return t.h.call(t.menus, "new", {{"kind", "MenuItem"}, {"options", options}});
  };
  // Only 40 MiB left: two 16 MiB texts fit, the third does not, nor an id as large.
  ASSERT_TRUE(t.resources->add(std::make_shared<Blob>()));
  // At 16 MiB each, two texts use 32 of the 40 MiB, plus the entries' own overhead, so a third
  // text or an id of the same size would pass the bound.
  const Json first = value_of(item({{"text", big}}))[0];
  ASSERT_TRUE(item({{"text", big}})->ok());
  EXPECT_EQ(error_of(item({{"text", big}})), refused);
  EXPECT_EQ(error_of(item({{"id", big}})), refused);

  // set_text: growing past the bound is refused and the old text stays;
  // shrinking gives the room back.
  const Json small = value_of(item({{"text", "Save"}}))[0];
  const Json small_ref = {{"rid", small}, {"kind", "MenuItem"}};
  const auto set_text = [&](const Json& rid, const std::string& text) {
    return t.h.call(t.menus, "set_text", {{"rid", rid}, {"kind", "MenuItem"}, {"text", text}});
  };
  // Growing small to 16 MiB needs more than the roughly 8 MiB left, so it is refused and small
  // keeps "Save".
  EXPECT_EQ(error_of(set_text(small, big)), refused);
  EXPECT_EQ(value_of(t.h.call(t.menus, "text", small_ref)), "Save");
  // Shrinking first to "short" frees about 16 MiB, after which small can grow.
  ASSERT_TRUE(set_text(first, "short")->ok());
  ASSERT_TRUE(set_text(small, big)->ok());
  EXPECT_EQ(value_of(t.h.call(t.menus, "text", small_ref)).get<std::string>().size(), big.size());

  // A menu's list of items is the page's to size too: with 1000 bytes left,
  // 100 items do not fit.
  const std::size_t room = ResourceTable::kMaxResourceBytes - t.resources->bytes();
  // Grows small by room - 1000 bytes, which leaves 1000 bytes free in the table.
  ASSERT_TRUE(set_text(small, std::string(big.size() + room - 1000, 'y'))->ok());
  const Json menu = t.make("Menu");
  Json copies = Json::array();
  for (int i = 0; i < 100; ++i) copies.push_back(Json::array({small, "MenuItem"}));
  // The list of 100 references to small needs more than 1000 bytes, so the append is refused whole
  // and menu keeps no items.
  EXPECT_EQ(
      error_of(t.h.call(t.menus, "append", {{"rid", menu}, {"kind", "Menu"}, {"items", copies}})),
      refused);
  EXPECT_EQ(value_of(t.h.call(t.menus, "items", {{"rid", menu}, {"kind", "Menu"}})), Json::array());
}

TEST(Menus, ALongChainOfSubmenusIsFreedWithoutDeepRecursion) {
  // Far more levels than a thread's stack holds frames for.
  auto root = std::make_shared<MenuEntry>();
  root->kind = MenuKind::Submenu;
  MenuEntry* leaf = root.get();
  // Keeps only a raw pointer to the current bottom, so root's shared_ptr is the sole owner of the
  // whole chain.
  for (int level = 0; level < 200'000; ++level) {
    auto next = std::make_shared<MenuEntry>();
    next->kind = MenuKind::Submenu;
    MenuEntry* raw = next.get();
    leaf->items.push_back(std::move(next));
    leaf = raw;
  }
  leaf->id = "bottom";
  // reaches, find and check_menu_size must each walk 200,000 levels without recursing once per
  // level, and check_menu_size refuses the chain as too deep.
  EXPECT_TRUE(root->reaches(*leaf));
  EXPECT_EQ(root->find("bottom").get(), leaf);
  EXPECT_FALSE(check_menu_size(*root));
  // Dropping the root frees the whole chain, and the test only finishes if that destruction does
  // not recurse once per level either.
  root.reset();
}

TEST(Accelerators, ParseTheUsualSpellings) {
  struct Case {
    const char* text;
    bool ok;
    bool control, shift, alt, super;
    const char* key;
  };
  // Modifier names match in any case ("alt"), and CmdOrCtrl sets control. Keys are normalised: "k"
  // becomes "K", "+" becomes "Plus" and "Esc" becomes "Escape". An empty key, F25 and an unknown
  // modifier fail.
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
    // A failed parse has no fields to compare.
    if (!c.ok) continue;
    EXPECT_EQ(parsed->control, c.control) << c.text;
    EXPECT_EQ(parsed->shift, c.shift) << c.text;
    EXPECT_EQ(parsed->alt, c.alt) << c.text;
    EXPECT_EQ(parsed->super, c.super) << c.text;
    EXPECT_EQ(parsed->key, c.key) << c.text;
  }
}

// Fixed answers for a window at scale factor 2 on one 3840x2160 monitor. It records every point
// passed to monitor_from_point, and the maximize flag is its only state that changes.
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
  std::optional<Monitor> monitor_from_point(double x, double y) const override {
    asked_points.emplace_back(x, y);
    // Points with x below 3840 lie on the screen, and all other points on none.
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
  // mutable, so that the const monitor_from_point can record into it.
  mutable std::vector<std::pair<double, double>> asked_points;
};

TEST(WindowAndWebview, AnswerStateAndToggleMaximize) {
  ModuleCaller h;
  auto window = std::make_shared<FakeWindow>();
  WindowModule module(window);
  WebviewModule webview(window);
  // inner_size answers the backend's physical size as width and height.
  EXPECT_EQ(value_of(h.call(module, "inner_size")), (Json{{"width", 2560}, {"height", 1640}}));
  EXPECT_EQ(value_of(h.call(module, "outer_position")), (Json{{"x", 10}, {"y", 10}}));
  EXPECT_EQ(value_of(h.call(module, "scale_factor")), 2.0);
  EXPECT_EQ(value_of(h.call(module, "title")), "ZENTARIO AI");
  // Theme::Dark is answered as the text "dark".
  EXPECT_EQ(value_of(h.call(module, "theme")), "dark");
  EXPECT_EQ(value_of(h.call(module, "cursor_position")), Json(nullptr));
  EXPECT_EQ(value_of(h.call(module, "get_all_windows")), Json::array({"main"}));
  // The monitor's work area height of 2100 comes through as workArea.size.height.
  EXPECT_EQ(value_of(h.call(module, "current_monitor"))["workArea"]["size"]["height"], 2100);
  EXPECT_EQ(value_of(h.call(module, "monitor_from_point", {{"x", 5000}, {"y", 0}})), Json(nullptr));
  // Points beyond any screen never reach the platform, which takes whole pixels.
  for (const Json& huge : {Json(1e300), Json(-1e300), Json(4294967296.0)}) {
    EXPECT_EQ(value_of(h.call(module, "monitor_from_point", {{"x", 10}, {"y", huge}})),
              Json(nullptr));
  }
  // x = 10.75 reaches the backend as 10.
  EXPECT_EQ(value_of(h.call(module, "monitor_from_point", {{"x", 10.75}, {"y", 0}}))["name"],
            "screen");
  // Only two calls reached the backend, (5000, 0) and (10, 0), and none of the three huge y values
  // did.
  EXPECT_EQ(window->asked_points, (std::vector<std::pair<double, double>>{{5000, 0}, {10, 0}}));
  EXPECT_EQ(error_of(h.call(module, "monitor_from_point", {{"x", 1}})),
            "command monitor_from_point missing required key y");
  EXPECT_EQ(value_of(h.call(module, "is_maximized")), false);
  // The toggle flips the backend's flag, which is_maximized reads back through flags().
  h.call(module, "internal_toggle_maximize");
  EXPECT_EQ(value_of(h.call(module, "is_maximized")), true);
  bool handled = true;
  // set_size is not one of this module's commands.
  h.call(module, "set_size", {{"value", 1}}, &handled);
  EXPECT_FALSE(handled);

  EXPECT_EQ(value_of(h.call(webview, "get_all_webviews")),
            Json::array({{{"windowLabel", "main"}, {"label", "main"}}}));
  EXPECT_EQ(value_of(h.call(webview, "webview_size")), (Json{{"width", 2560}, {"height", 1640}}));
  // Toggling devtools answers false with this backend.
  EXPECT_EQ(value_of(h.call(webview, "internal_toggle_devtools")), false);
}

TEST(PathModule, AnswersWithThePlatformRulesAndArgumentTexts) {
  ModuleCaller h;
  PathModule posix("ai.zentario.desktop", PathFlavor::Posix);
  // join resolves ".." against the part before it: /a + b + ../c gives /a/c.
  EXPECT_EQ(value_of(h.call(posix, "join", {{"paths", Json::array({"/a", "b", "../c"})}})), "/a/c");
  EXPECT_EQ(value_of(h.call(posix, "is_absolute", {{"path", "relative"}})), false);
  // ext is stripped from the base name when it matches the end.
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
}  // namespace zentario::shell
