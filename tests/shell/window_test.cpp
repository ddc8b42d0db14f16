// The window shell's modules behind the real bridge, called from an
// application page in the real window under Xvfb (with a window manager),
// checked against what GTK and the X server report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/bridge.h"
#include "bridge/worker_pool.h"
#include "config/access_list.h"
#include "host/engine_host.h"
#include "host/linux/native_window.h"
#include "notifications/notification_module.h"
#include "notifications/platform.h"
#include "shell/app_module.h"
#include "shell/platform_backends.h"
#include "shell/shell_modules.h"
#include "shell_modules_window_test_embedded.h"
#include "support/pump_until.h"
#include "test_server.h"
#include "x11_window.h"

namespace {

using namespace zentario;
using Json = nlohmann::json;

using zentario::testing::pump_until;
using namespace std::chrono_literals;

// A 1x1 opaque green PNG, for image|from_bytes.
constexpr char kPngBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNg+M/wHwAEAQH/"
    "cetH5QAAAABJRU5ErkJggg==";

// 69 bytes of PNG that declare 65535x65535 pixels.
constexpr char kHugePngBase64[] =
    "iVBORw0KGgoAAAANSUhEUgAA//8AAP//CAYAAAC2BdlQAAAADElEQVR4nGNgoAwAAABAAAG3NHzvAAAAAElFTkSuQmCC";

// The first menu the engine host's window does not own: the context menu.
GtkMenu* shown_popup_menu() {
  // Keeps the last visible popup window whose child is a GtkMenu, or nullptr if there is none; the
  // Owned wrapper frees only the list, not the windows in it.
  GtkMenu* found = nullptr;
  const glib::Owned<GList, g_list_free> toplevels(gtk_window_list_toplevels());
  for (GList* item = toplevels.get(); item != nullptr; item = item->next) {
    GtkWidget* widget = GTK_WIDGET(item->data);
    if (gtk_window_get_window_type(GTK_WINDOW(widget)) != GTK_WINDOW_POPUP ||
        !gtk_widget_get_visible(widget)) {
      continue;
    }
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (child != nullptr && GTK_IS_MENU(child)) found = GTK_MENU(child);
  }
  return found;
}

// Builds the notification, app and window shell modules behind a Bridge with the real access list.
// It opens the main window on a page that calls every command and reports back, then checks the
// answers against what GTK and the X server say.
TEST(ShellModulesInTheWindow, EveryGrantedCommandAnswersFromTheRealWindow) {
  TestServer server;
  const std::string origin = server.origin("app.localhost");
  // A named pipe nobody writes to: reading it would wait forever.
  char folder_pattern[] = "/tmp/zentario-shell-XXXXXX";
  // mkdtemp fills in the pattern in place; RemoveFolder deletes the folder and the fifo in it when
  // the test returns, including after a failed ASSERT.
  const std::string folder = mkdtemp(folder_pattern);
  const std::string fifo = folder + "/waiting.png";
  // A fifo named like a PNG lets the page try it as an image file; the expected answer is a 'not a
  // regular file' error, not a hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct RemoveFolder {
    std::string path;
    ~RemoveFolder() { std::filesystem::remove_all(path); }
  } remove_folder{folder};
  // The constants are prepended to the embedded script as JavaScript globals; the fifo path goes
  // through Json::dump so it arrives as a quoted, escaped string literal.
  server.page("/shell.html", "<!doctype html><html><body><script>const PNG = \"" +
                                 std::string(kPngBase64) + "\";\nconst HUGE_PNG = \"" +
                                 kHugePngBase64 + "\";\nconst FIFO = " + Json(fifo).dump() + ";\n" +
                                 std::string(shell_modules_test::kShellPage) +
                                 "</script></body></html>");

  host::EngineOptions engine_options;
  engine_options.application_identifier = "test.shell-modules";
  auto engine = host::create_engine_host(engine_options);
  ASSERT_TRUE(engine) << engine.error();

  bridge::WorkerPool workers;
  std::vector<std::unique_ptr<bridge::Module>> modules;
  modules.push_back(notifications::NotificationModule::create(
      "ZENTARIO AI", "ai.zentario.desktop", notifications::make_system_toast_poster("ZENTARIO AI"),
      workers));
  modules.push_back(std::make_unique<shell::AppModule>(
      shell::AppInfo{"ZENTARIO AI", "1.0.1", "ai.zentario.desktop", std::nullopt}));
  // The shell bundle gives modules for the bridge and a window object that can only be attached
  // once the native window exists.
  auto shell = shell::make_shell_modules("ai.zentario.desktop", workers);
  for (auto& module : shell.modules) modules.push_back(std::move(module));

  auto front_end = url::Url::parse(origin + "/");
  ASSERT_TRUE(front_end);
  auto access_list = config::make_access_list(front_end->js_host());
  ASSERT_TRUE(access_list) << access_list.error();
  // This copy is kept because the original is moved into the bridge; it drives the check that
  // every locally granted command was called.
  const config::AccessList granted = *access_list;
  bridge::Bridge bridge(std::move(*access_list), "0123456789abcdefghij", *front_end,
                        std::move(modules));

  std::map<std::string, Json> reports;
  host::WindowOptions options;
  options.title = "ZENTARIO AI";
  options.width = 1280;
  options.height = 820;
  options.min_width = 380;
  options.min_height = 560;
  options.address = origin + "/shell.html";
  // page_scripts and install_hooks run before the hook is wrapped below, so the wrapper can
  // forward to the bridge's own page_message handler.
  options.page_scripts = bridge.page_scripts("main", "main");
  bridge.install_hooks(options.hooks);
  // The page reports to the test through the same message channel, marked.
  auto to_bridge = options.hooks.page_message;
  // A 'TEST:' message is parsed as {kind, value} and stored by kind, a later report of a kind
  // replacing an earlier one; every other message goes on to the bridge unchanged.
  options.hooks.page_message = [&](std::shared_ptr<host::WebView> view, std::string text,
                                   url::Url sender, host::PageReply reply) {
    if (text.rfind("TEST:", 0) == 0) {
      const Json report = Json::parse(text.substr(5));
      reports[report["kind"].get<std::string>()] = report["value"];
      return;
    }
    to_bridge(std::move(view), std::move(text), std::move(sender), std::move(reply));
  };
  options.hooks.navigation = [](const url::Url&) { return host::NavigationVerdict{}; };

  auto view = (*engine)->open_main_window(std::move(options));
  ASSERT_TRUE(view) << view.error();
  host::NativeWindow* native = (*engine)->native_main_window();
  ASSERT_NE(native, nullptr);
  // Runs only after open_main_window, since the backends wrap the native window, which exists only
  // from then on.
  shell.window->attach(shell::make_window_backend(native), shell::make_menu_presenter(native));

  // pump_until runs the main loop until the page posts its 'results' report; the test stops here
  // if it never does.
  ASSERT_TRUE(pump_until([&] { return reports.count("results") != 0; }))
      << "the page never reported";
  const Json& results = reports["results"];

  // Every locally granted command was called; none of the window shell's
  // modules answered "not found"; the tray has no module.
  for (const auto& [command, grants] : granted.allowed) {
    // A command counts as local if any one of its grants is for a Local execution context; only
    // those must have been called.
    const bool local = std::any_of(grants.begin(), grants.end(), [](const config::Grant& g) {
      return g.context.kind == config::ExecutionContextKind::Local;
    });
    if (!local) continue;
    ASSERT_TRUE(results.contains(command)) << command << " was not called";
    const Json& answer = results[command];
    const std::string error = answer.contains("error") ? answer["error"].get<std::string>() : "";
    // Tray commands must fail with exactly the not-found error, notification commands are exempt
    // from the check, and every other command must not mention 'not found'.
    if (command.rfind("plugin:tray|", 0) == 0) {
      EXPECT_EQ(error, "plugin tray not found") << command;
    } else if (command.rfind("plugin:notification|", 0) != 0) {
      EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr("not found")))
          << command << ": " << error;
    }
  }

  // Answers agree with GTK and the X server.
  GtkWindow* window = native->window;
  int width = 0;
  int height = 0;
  gtk_window_get_size(window, &width, &height);
  // GTK's size is multiplied by the scale factor before comparing; at scale 2 a window 1280 wide
  // must report 2560.
  const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window));
  EXPECT_EQ(results["plugin:window|inner_size"]["ok"],
            (Json{{"width", width * scale}, {"height", height * scale}}));
  X11WindowFacts facts;
  ASSERT_TRUE(read_x11_window(window, &facts));
  // The X server's width, scaled the same way, must match too, so GTK, X and the answer all agree.
  EXPECT_EQ(results["plugin:window|inner_size"]["ok"]["width"], facts.width * scale);
  EXPECT_EQ(results["plugin:window|title"]["ok"], "ZENTARIO AI");
  EXPECT_EQ(results["plugin:window|scale_factor"]["ok"], scale);
  EXPECT_EQ(results["plugin:window|get_all_windows"]["ok"], Json::array({"main"}));
  EXPECT_EQ(results["plugin:window|available_monitors"]["ok"].size(),
            static_cast<std::size_t>(gdk_display_get_n_monitors(gdk_display_get_default())));
  EXPECT_EQ(results["plugin:app|name"]["ok"], "ZENTARIO AI");
  EXPECT_EQ(results["plugin:webview|internal_toggle_devtools"]["ok"], false);

  // Images and resources.
  EXPECT_EQ(results["plugin:image|size"]["ok"], (Json{{"width", 2}, {"height", 1}}));
  // The eight bytes must come back in the same order.
  EXPECT_EQ(results["plugin:image|rgba"]["ok"], Json::array({1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(results["plugin:image|from_bytes"].contains("ok"));
  EXPECT_THAT(reports["closed-again"].get<std::string>(), ::testing::HasSubstr("is invalid"));

  // What a hostile page sent got errors, and the program kept answering.
  const Json& hostile = reports["hostile"];
  // The cyclic value is refused, and the next read still answers ok with null.
  EXPECT_THAT(hostile["cycle"].value("error", ""), ::testing::HasSubstr("holds it"));
  EXPECT_EQ(hostile["getAfterCycle"], (Json{{"ok", nullptr}}));
  EXPECT_THAT(hostile["hugePng"].value("error", ""), ::testing::HasSubstr("too large"));
  // /dev/zero and the fifo must both be refused as not regular files instead of being read.
  EXPECT_THAT(hostile["devZero"].value("error", ""), ::testing::HasSubstr("not a regular file"));
  EXPECT_THAT(hostile["fifo"].value("error", ""), ::testing::HasSubstr("not a regular file"));
  // A plain query after all the hostile calls shows that the bridge still answers.
  EXPECT_EQ(hostile["stillAnswering"], (Json{{"ok", "ZENTARIO AI"}}));

  // Events: the page's own emit and emit_to reached its listener.
  ASSERT_EQ(reports["heard"].size(), 2u);
  // Only the first of the two heard events has its payload checked.
  EXPECT_EQ(reports["heard"][0]["payload"]["n"], 1);

  // The menu bar is in the window, above the view.
  GtkWidget* box = gtk_bin_get_child(GTK_BIN(window));
  // The window's child must be a box whose first child is the menu bar, which puts the bar above
  // the view.
  ASSERT_TRUE(GTK_IS_BOX(box));
  const glib::Owned<GList, g_list_free> children(gtk_container_get_children(GTK_CONTAINER(box)));
  ASSERT_NE(children, nullptr);
  EXPECT_TRUE(GTK_IS_MENU_BAR(children->data));

  // The context menu is up; choosing its first item reaches the page.
  GtkMenu* popup = nullptr;
  // popup is assigned inside the predicate, so when the loop ends it holds the shown menu.
  ASSERT_TRUE(pump_until([&] { return (popup = shown_popup_menu()) != nullptr; }, 20s));
  const glib::Owned<GList, g_list_free> items(gtk_container_get_children(GTK_CONTAINER(popup)));
  ASSERT_NE(items, nullptr);
  // Activating the first item must post 'menu-clicked' with the value 'hello' back from the page.
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(popup), GTK_WIDGET(items->data), TRUE);
  ASSERT_TRUE(pump_until([&] { return reports.count("menu-clicked") != 0; }, 20s));
  EXPECT_EQ(reports["menu-clicked"], "hello");

  // The maximise toggle that a drag region's double click asks for.
  const bool was_maximized = gtk_window_is_maximized(window);
  (*view)->run_script(
      "window.__ZENTARIO_INTERNALS__.invoke('plugin:window|internal_toggle_maximize')");
  EXPECT_TRUE(pump_until([&] { return gtk_window_is_maximized(window) != was_maximized; }, 20s));
}

}  // namespace
