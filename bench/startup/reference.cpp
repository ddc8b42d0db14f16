// The least a WebKitGTK program can do: one window, one web view, one page
// (the address given as the only argument). The start-up benchmark's
// yardstick. When the bench serves its page over TLS with a certificate of its
// own, it names that certificate in ZENTARIO_BENCH_TRUST_CERT and the page's
// host trusts it, as the demo build of the program trusts the demo's.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>

namespace {

void trust_bench_certificate(WebKitWebView* view, const char* address) {
  const char* file = std::getenv("ZENTARIO_BENCH_TRUST_CERT");
  if (file == nullptr || *file == '\0') return;
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_file(file, &error);
  if (certificate == nullptr) {
    g_printerr("reference: %s\n", error->message);
    g_error_free(error);
    return;
  }
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (uri != nullptr) {
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view),
                                                      certificate, g_uri_get_host(uri));
    g_uri_unref(uri);
  }
  g_object_unref(certificate);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gtk_init(nullptr, nullptr);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new();
  trust_bench_certificate(WEBKIT_WEB_VIEW(view), argv[argc - 1]);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[argc - 1]);
  gtk_main();
  return 0;
}
