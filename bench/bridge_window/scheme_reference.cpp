// The least a WebKitGTK program needs for a page-to-host round trip: one
// window, one web view, and an "ipc" scheme whose handler answers at once
// (a small JSON text, or for "echo" the request's own body). The bridge
// benchmark's yardstick; the page is the address given as the last argument.
//
// With --page-scripts the page also gets the program's bridge scripts, so its
// calls go through the same invoke as in the program and only the host's
// side of the round trip differs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <string>

#include "bench_certificate.h"
#include "bridge/bridge_scripts.h"

namespace {

constexpr char kName[] = "\"ZENTARIO AI\"";

void answer(WebKitURISchemeRequest* request, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_content_type(response, "application/json");
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  // The same CORS answer as the program's: the page's custom headers make
  // the engine ask with OPTIONS first.
  soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
  soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
  soup_message_headers_append(headers, "Access-Control-Expose-Headers", "Zentario-Response");
  soup_message_headers_append(headers, "Zentario-Response", "ok");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void handle(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
  // Read the whole body, as a real handler must before it can answer.
  GOutputStream* sink = g_memory_output_stream_new_resizable();
  if (body != nullptr) {
    g_output_stream_splice(sink, body, G_OUTPUT_STREAM_SPLICE_CLOSE_TARGET, nullptr, nullptr);
    g_object_unref(body);
  } else {
    g_output_stream_close(sink, nullptr, nullptr);
  }
  GBytes* received = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(sink));
  g_object_unref(sink);
  if (path != nullptr && std::strcmp(path, "/echo") == 0) {
    answer(request, received);
  } else {
    GBytes* name = g_bytes_new_static(kName, sizeof kName - 1);
    answer(request, name);
    g_bytes_unref(name);
  }
  g_bytes_unref(received);
}

void add_page_script(WebKitUserContentManager* content, const std::string& source) {
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
}

void install_bridge_scripts(WebKitWebView* view) {
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  for (const auto& source : zentario::bridge::bridge_scripts("bench", "main", "main")) {
    add_page_script(content, source);
  }
  // Tells the bench page that nothing but "echo" answers with more than a name.
  add_page_script(content, "window.__ZENTARIO_BENCH_MINIMAL__ = true;");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool page_scripts = argc > 2 && std::strcmp(argv[1], "--page-scripts") == 0;
  gtk_init(nullptr, nullptr);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "ipc", handle, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "ipc");
  zentario::bench::trust_bench_certificate(context, argv[argc - 1]);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 820);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  if (page_scripts) install_bridge_scripts(WEBKIT_WEB_VIEW(view));
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), argv[argc - 1]);
  gtk_main();
  return 0;
}
