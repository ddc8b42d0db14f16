// A stand-in for the desktop's launcher and notification server, as a client
// of the display.
//
// desktop_launcher [--window TITLE]
//   Hands out activation tokens: one per line read, printed as
//   "token <token>". On Wayland it asks the compositor (xdg-activation) for
//   a token naming its own window; on X11 it makes a startup-notification id
//   carrying the X server's current time through GDK's launch context. With
//   --window it first shows a window of that title, so a test can take the
//   focus away from the program with it. Prints "ready" first.
// desktop_launcher --launch DESKTOP_ID
//   Launches the desktop entry DESKTOP_ID (found in the XDG data folders) as
//   a desktop's launcher does, with the display's launch context, waits
//   until the launch is done and prints "launched" (or the error, status 1).
#include <gio/gdesktopappinfo.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>

#include "xdg-activation-v1-client.h"
#endif

#include <cstdio>
#include <cstring>
#include <string>

#include "base/linux/glib_ptr.h"

namespace glib = zentario::glib;

namespace {

struct Helper {
  GdkDisplay* display = nullptr;
  GtkWidget* window = nullptr;
};

#ifdef GDK_WINDOWING_WAYLAND
struct WaylandRequest {
  xdg_activation_v1* activation = nullptr;
  std::string token;
  bool done = false;
};

void on_global(void* data, wl_registry* registry, uint32_t name, const char* interface,
               uint32_t /*version*/) {
  auto* request = static_cast<WaylandRequest*>(data);
  if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
    request->activation = static_cast<xdg_activation_v1*>(
        wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
  }
}
void on_global_remove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {on_global, on_global_remove};

void on_token_done(void* data, xdg_activation_token_v1*, const char* token) {
  auto* request = static_cast<WaylandRequest*>(data);
  request->token = token;
  request->done = true;
}
const xdg_activation_token_v1_listener kTokenListener = {on_token_done};

// No seat serial: the compositor has no input devices to give one.
std::string wayland_token(const Helper& helper) {
  wl_display* display = gdk_wayland_display_get_wl_display(helper.display);
  wl_event_queue* queue = wl_display_create_queue(display);
  WaylandRequest request;
  wl_registry* registry = wl_display_get_registry(display);
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(registry), queue);
  wl_registry_add_listener(registry, &kRegistryListener, &request);
  wl_display_roundtrip_queue(display, queue);
  if (request.activation != nullptr) {
    xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(request.activation);
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(token), queue);
    xdg_activation_token_v1_add_listener(token, &kTokenListener, &request);
    if (helper.window != nullptr) {
      if (GdkWindow* window = gtk_widget_get_window(helper.window))
        xdg_activation_token_v1_set_surface(token, gdk_wayland_window_get_wl_surface(window));
    }
    xdg_activation_token_v1_commit(token);
    while (!request.done && wl_display_dispatch_queue(display, queue) >= 0) {
    }
    xdg_activation_token_v1_destroy(token);
    xdg_activation_v1_destroy(request.activation);
  }
  wl_registry_destroy(registry);
  wl_event_queue_destroy(queue);
  return request.token;
}
#endif

std::string x11_token(const Helper& helper) {
  const auto context = glib::adopt(gdk_display_get_app_launch_context(helper.display));
  const auto info = glib::adopt(g_app_info_create_from_commandline(
      "true", "activation-token-test", G_APP_INFO_CREATE_SUPPORTS_STARTUP_NOTIFICATION, nullptr));
  const glib::CharsPtr id(g_app_launch_context_get_startup_notify_id(
      G_APP_LAUNCH_CONTEXT(context.get()), info.get(), nullptr));
  return id ? id.get() : "";
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer data) {
  const auto* helper = static_cast<Helper*>(data);
  gchar* raw = nullptr;
  const bool got =
      g_io_channel_read_line(channel, &raw, nullptr, nullptr, nullptr) == G_IO_STATUS_NORMAL;
  const glib::CharsPtr line(raw);
  if (!got) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  std::string token;
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(helper->display)) token = wayland_token(*helper);
#endif
  if (token.empty()) token = x11_token(*helper);
  std::printf("token %s\n", token.c_str());
  std::fflush(stdout);
  return G_SOURCE_CONTINUE;
}

struct Launch {
  GMainLoop* loop = nullptr;
  int status = 1;
};

void on_launched(GObject* info, GAsyncResult* result, gpointer data) {
  auto* launch = static_cast<Launch*>(data);
  GError* failure = nullptr;
  const bool launched = g_app_info_launch_uris_finish(G_APP_INFO(info), result, &failure);
  const glib::ErrorPtr error(failure);
  if (launched) {
    std::printf("launched\n");
    launch->status = 0;
  } else {
    std::printf("%s\n", error->message);
  }
  std::fflush(stdout);
  g_main_loop_quit(launch->loop);
}

int launch_entry(GdkDisplay* display, const char* desktop_id) {
  const auto info = glib::adopt(g_desktop_app_info_new(desktop_id));
  if (!info) {
    std::printf("no desktop entry %s\n", desktop_id);
    return 1;
  }
  const auto context = glib::adopt(gdk_display_get_app_launch_context(display));
  const glib::MainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  Launch launch;
  launch.loop = loop.get();
  g_app_info_launch_uris_async(G_APP_INFO(info.get()), nullptr, G_APP_LAUNCH_CONTEXT(context.get()),
                               nullptr, on_launched, &launch);
  g_main_loop_run(loop.get());
  return launch.status;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  Helper helper;
  helper.display = gdk_display_get_default();
  if (argc == 3 && std::strcmp(argv[1], "--launch") == 0)
    return launch_entry(helper.display, argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "--window") == 0) {
    helper.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(helper.window), argv[2]);
    gtk_window_set_default_size(GTK_WINDOW(helper.window), 300, 200);
    gtk_widget_show_all(helper.window);
  }
  std::printf("ready\n");
  std::fflush(stdout);
  const glib::Owned<GIOChannel, g_io_channel_unref> input(g_io_channel_unix_new(0));
  g_io_add_watch(input.get(), static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                 &helper);
  gtk_main();
  return 0;
}
