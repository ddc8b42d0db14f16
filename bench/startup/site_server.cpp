/*
 * Serves a folder's files from memory over HTTP or HTTPS on a background GLib loop. start() reads
 * every regular file into a map keyed by URL path. It then creates a private main context and
 * makes the SoupServer listen with that context as the thread default. After recording the bound
 * address, it runs the loop on its own thread, where handle() looks requests up in the map. The
 * destructor stops that loop, joins the thread, and then releases the server, loop and context.
 */
#include "site_server.h"

#include <libsoup/soup.h>

#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace zentario::bench {

struct SiteServer::State {
  // Only start() writes this map, before the loop thread exists, so the handler reads it from that
  // thread without a lock.
  std::map<std::string, std::pair<std::string, std::string>> files;  // path -> type, body
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  SoupServer* soup = nullptr;
  std::string address;
  std::thread thread;
};

namespace {

// The lookup matches the extension exactly, including case; anything unknown is served as
// application/octet-stream.
std::string content_type(const std::filesystem::path& file) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html; charset=utf-8"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".json", "application/json"},
  };
  auto found = types.find(file.extension().string());
  return found != types.end() ? found->second : "application/octet-stream";
}

// "/" is served as "/index.html"; any other path must match a stored key exactly or gets 404.
void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
  auto* state = static_cast<SiteServer::State*>(data);
  std::string wanted = path;
  if (wanted == "/") wanted = "/index.html";
  auto found = state->files.find(wanted);
  if (found == state->files.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  soup_server_message_set_status(message, 200, nullptr);
  const auto& [type, body] = found->second;
  soup_message_headers_replace(soup_server_message_get_response_headers(message), "Cache-Control",
                               "no-cache");
  // SOUP_MEMORY_STATIC lets the server use the body without copying, which relies on the map entry
  // living as long as the server.
  soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_STATIC, body.data(),
                                   body.size());
}

}  // namespace

std::unique_ptr<SiteServer> SiteServer::start(const std::filesystem::path& folder, int port,
                                              const std::string& cert, const std::string& key,
                                              std::string* error) {
  auto state = std::make_unique<State>();
  std::error_code failed;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, failed)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream body;
    body << in.rdbuf();
    // Keys are folder-relative with forward slashes, e.g. <folder>/css/site.css becomes
    // "/css/site.css".
    const std::string path = "/" + entry.path().lexically_relative(folder).generic_string();
    state->files[path] = {content_type(entry.path()), body.str()};
  }
  // A directory read error, or no index.html at the folder's top level, makes start() fail.
  if (failed || state->files.count("/index.html") == 0) {
    *error = "no index.html in " + folder.string();
    return nullptr;
  }
  GError* gerror = nullptr;
  GTlsCertificate* certificate = nullptr;
  // An empty cert means plain HTTP; otherwise key is loaded together with cert.
  if (!cert.empty()) {
    certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &gerror);
    if (certificate == nullptr) {
      *error = std::string("certificate: ") + gerror->message;
      g_error_free(gerror);
      return nullptr;
    }
  }
  state->context = g_main_context_new();
  state->loop = g_main_loop_new(state->context, FALSE);
  // The server's sockets belong to the context that is the thread default
  // when it starts listening.
  g_main_context_push_thread_default(state->context);
  state->soup = certificate ? soup_server_new("tls-certificate", certificate, nullptr)
                            : soup_server_new(nullptr, nullptr);
  // The server holds the certificate through its property, so the local reference is dropped here.
  if (certificate) g_object_unref(certificate);
  soup_server_add_handler(state->soup, nullptr, handle, state.get(), nullptr);
  // The port is passed through unchanged; a port of 0 lets the system choose one, which is why the
  // bound port is read back below.
  const int flags = SOUP_SERVER_LISTEN_IPV4_ONLY | (certificate ? SOUP_SERVER_LISTEN_HTTPS : 0);
  const bool listening = soup_server_listen_local(
      state->soup, port, static_cast<SoupServerListenOptions>(flags), &gerror);
  g_main_context_pop_thread_default(state->context);
  if (!listening) {
    *error = std::string("listen: ") + gerror->message;
    g_error_free(gerror);
    return nullptr;
  }
  GSList* uris = soup_server_get_uris(state->soup);
  const int bound = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  state->address = std::string(cert.empty() ? "http" : "https") +
                   "://app.localhost:" + std::to_string(bound) + "/";
  // A raw pointer is captured because the unique_ptr moves into the SiteServer, while the State
  // object itself stays at the same address.
  State* raw = state.get();
  state->thread = std::thread([raw] {
    g_main_context_push_thread_default(raw->context);
    g_main_loop_run(raw->loop);
    g_main_context_pop_thread_default(raw->context);
  });
  return std::unique_ptr<SiteServer>(new SiteServer(std::move(state)));
}

SiteServer::SiteServer(std::unique_ptr<State> state) : state_(std::move(state)) {}

SiteServer::~SiteServer() {
  // Quit from inside the loop so that the quit cannot come before the run.
  GMainLoop* loop = state_->loop;
  g_main_context_invoke(
      state_->context,
      +[](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<GMainLoop*>(data));
        return G_SOURCE_REMOVE;
      },
      loop);
  // The join comes before any release, so the loop has stopped running before the server, loop and
  // context are freed.
  state_->thread.join();
  soup_server_disconnect(state_->soup);
  g_object_unref(state_->soup);
  g_main_loop_unref(state_->loop);
  g_main_context_unref(state_->context);
}

const std::string& SiteServer::address() const { return state_->address; }

}  // namespace zentario::bench
