// The least a WebKitGTK program can do: one window, one web view, one page
// (the address given as the last argument). The start-up benchmark's
// yardstick; over TLS it trusts the bench's certificate (bench_certificate.h).
// With --no-acceleration it sets the hardware acceleration policy to "never",
// to compare the engine's rendering paths.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "bench_certificate.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new();
  if (argc > 2 && std::strcmp(argv[1], "--no-acceleration") == 0) {
    webkit_settings_set_hardware_acceleration_policy(
        webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
        WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  zentario::bench::trust_bench_certificate(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)),
                                           argv[argc - 1]);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[argc - 1]);
  gtk_main();
  return 0;
}
