// Drives the command bridge's dispatch into the window shell's modules (app,
// event, image, menu, path, resources, webview, window) with sequences of
// random commands and random JSON arguments, as a hostile page could send
// them. Resource ids are small numbers so that later calls in a sequence name
// the menus, items and images that earlier ones made (menu cycles included).
// Every call must be answered exactly once; nothing may crash or hang.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/module.h"
#include "config/access_list.h"
#include "shell/app_module.h"
#include "shell/shell_modules.h"
#include "support/fake_web_view.h"
#include "support/runners.h"

using namespace zentario;
using bridge::Json;

namespace {

constexpr const char* kKey = "fuzz-key-0123456789a";

const char* const kCommands[] = {
    "app|name",
    "app|version",
    "app|register_listener",
    "app|remove_listener",
    "event|emit",
    "event|emit_to",
    "event|listen",
    "event|unlisten",
    "image|from_bytes",
    "image|from_path",
    "image|new",
    "image|rgba",
    "image|size",
    "menu|append",
    "menu|create_default",
    "menu|get",
    "menu|insert",
    "menu|is_checked",
    "menu|is_enabled",
    "menu|items",
    "menu|new",
    "menu|popup",
    "menu|prepend",
    "menu|remove",
    "menu|remove_at",
    "menu|set_accelerator",
    "menu|set_as_app_menu",
    "menu|set_as_window_menu",
    "menu|set_checked",
    "menu|set_enabled",
    "menu|set_icon",
    "menu|set_text",
    "menu|text",
    "path|basename",
    "path|dirname",
    "path|extname",
    "path|is_absolute",
    "path|join",
    "path|normalize",
    "path|resolve",
    "path|resolve_directory",
    "resources|close",
    "webview|get_all_webviews",
    "webview|webview_size",
    "window|title",
    "window|set_title",
    "window|is_focused",
};

const char* const kKeys[] = {
    "rid",         "id",      "items",   "item",   "kind",      "text",    "enabled",    "checked",
    "accelerator", "icon",    "bytes",   "path",   "paths",     "width",   "height",     "rgba",
    "event",       "payload", "handler", "target", "directory", "options", "menu",       "position",
    "window",      "label",   "at",      "value",  "ext",       "webview", "predefined", "action"};

const char* const kStrings[] = {"",
                                "Menu",
                                "Predefined",
                                "Submenu",
                                "MenuItem",
                                "Check",
                                "Icon",
                                "Copy",
                                "Separator",
                                "CmdOrCtrl+Shift+Z",
                                "/dev/zero",
                                "/etc/hostname",
                                "/nonexistent",
                                "/tmp",
                                "..",
                                "__CHANNEL__:1",
                                "__CHANNEL__:2",
                                "zentario://focus",
                                "main",
                                "\xf0\x9f\x98\x80",
                                "\xed\xa0\xbd",
                                "a/../../b"};

Json random_json(FuzzedDataProvider& data, int depth) {
  switch (data.ConsumeIntegralInRange<int>(0, depth > 3 ? 4 : 7)) {
    case 0:
      return nullptr;
    case 1:
      return data.ConsumeBool();
    case 2:
      return data.ConsumeIntegralInRange<std::int64_t>(-2, 40);  // resource ids
    case 3:
      return data.ConsumeIntegral<std::int64_t>();
    case 4:
      return data.ConsumeBool() ? Json(data.PickValueInArray(kStrings))
                                : Json(data.ConsumeRandomLengthString(64));
    case 5: {
      Json array = Json::array();
      for (int n = data.ConsumeIntegralInRange<int>(0, 6); n > 0; --n) {
        array.push_back(random_json(data, depth + 1));
      }
      return array;
    }
    case 6: {  // bytes, as pages send images
      Json array = Json::array();
      for (int n = data.ConsumeIntegralInRange<int>(0, 96); n > 0; --n) {
        array.push_back(data.ConsumeIntegral<std::uint8_t>());
      }
      return array;
    }
    default: {
      Json object = Json::object();
      for (int n = data.ConsumeIntegralInRange<int>(0, 5); n > 0; --n) {
        object[data.PickValueInArray(kKeys)] = random_json(data, depth + 1);
      }
      return object;
    }
  }
}

struct Fixture {
  testing::InlineRunner workers;  // at once: sequences stay repeatable
  std::unique_ptr<bridge::Bridge> bridge;
  url::Url sender = *url::Url::parse("https://app.zentario.ai/chat");
  std::shared_ptr<shell::ResourceTable> resources;

  Fixture() {
    auto shell = shell::make_shell_modules("ai.zentario.fuzz", workers);
    resources = shell.resources;
    std::vector<std::unique_ptr<bridge::Module>> all;
    all.push_back(std::make_unique<shell::AppModule>(shell::AppInfo{}));
    for (auto& module : shell.modules) all.push_back(std::move(module));
    bridge = std::make_unique<bridge::Bridge>(*config::make_access_list("app.zentario.ai"), kKey,
                                              *url::Url::parse("https://app.zentario.ai/"),
                                              std::move(all));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  // A fresh program each time: the resources one input makes (images up to
  // the size cap among them) would otherwise pile up across inputs.
  Fixture fixture;
  FuzzedDataProvider data(bytes, size);
  auto view = std::make_shared<testing::FakeWebView>();
  fixture.bridge->handle_document_started(*view);
  int calls = 0;
  while (data.remaining_bytes() > 0 && calls < 12) {
    ++calls;
    // Now and then a new document starts between two calls.
    if (data.ConsumeIntegralInRange<int>(0, 7) == 0) fixture.resources->release_unused();
    Json message = {{"cmd", std::string("plugin:") + data.PickValueInArray(kCommands)},
                    {"callback", 2 * calls},
                    {"error", 2 * calls + 1},
                    {"payload", random_json(data, 0)},
                    {"__ZENTARIO_INVOKE_KEY__", kKey}};
    const std::size_t before = view->scripts().size();
    // A page's JSON text is always valid UTF-8 (it comes from UTF-16 strings).
    fixture.bridge->handle_page_message(
        view, message.dump(-1, ' ', false, Json::error_handler_t::replace), fixture.sender);
    // Every call is answered (a success, an error or a console line), and
    // channel pushes aside, only once.
    if (view->scripts().size() == before) __builtin_trap();
  }
  return 0;
}
