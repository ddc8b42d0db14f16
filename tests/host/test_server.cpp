/*
 * A libsoup server for tests, listening on a port the system picks on IPv4 loopback, over plain
 * HTTP or HTTPS with a PEM certificate and key. Both constructors create the server first and then
 * call listen, which registers a single handler for every path and records the port. For each
 * request the handler logs the Host header plus the path, then does one of three things. It
 * answers /redirect with a 302 to the "to" query value or "/", serves pages registered by path
 * with a type chosen by suffix, and otherwise answers 404.
 */
#include "test_server.h"

#include <algorithm>
#include <stdexcept>

namespace glib = zentario::glib;

namespace {

void free_uris(GSList* uris) {
  // g_slist_free_full drops each GUri with g_uri_unref and then frees the list. The cast adapts
  // g_uri_unref to the GDestroyNotify signature.
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

}  // namespace

TestServer::TestServer() : server_(glib::adopt(soup_server_new(nullptr, nullptr))) {
  // listen throws on failure, so a TestServer that finished constructing is listening.
  listen(false);
}

TestServer::TestServer(const std::string& certificate_file, const std::string& key_file) {
  GError* failure = nullptr;
  const auto certificate = glib::adopt(
      g_tls_certificate_new_from_files(certificate_file.c_str(), key_file.c_str(), &failure));
  // The ErrorPtr takes ownership of the GError, so it is freed on both paths, and its message is
  // read before the throw.
  const glib::ErrorPtr error(failure);
  if (!certificate) throw std::runtime_error(std::string("certificate: ") + error->message);
  // The certificate is handed to the server as its "tls-certificate" property, which the HTTPS
  // listen option below needs.
  server_ = glib::adopt(soup_server_new("tls-certificate", certificate.get(), nullptr));
  scheme_ = "https";
  listen(true);
}

void TestServer::listen(bool tls) {
  // A null path registers the handler for every request path, and `this` comes back to handle as
  // its data pointer.
  soup_server_add_handler(server_.get(), nullptr, handle, this, nullptr);
  GError* failure = nullptr;
  const int options = SOUP_SERVER_LISTEN_IPV4_ONLY | (tls ? SOUP_SERVER_LISTEN_HTTPS : 0);
  // Port 0 lets the system choose a free port, so concurrent test runs do not collide.
  const bool listening = soup_server_listen_local(
      server_.get(), 0, static_cast<SoupServerListenOptions>(options), &failure);
  const glib::ErrorPtr error(failure);
  if (!listening) throw std::runtime_error(std::string("cannot listen: ") + error->message);
  const glib::Owned<GSList, free_uris> uris(soup_server_get_uris(server_.get()));
  // The port the system picked is read back from the first URI the server reports. The Owned
  // wrapper frees the list afterwards.
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
}

// Disconnecting stops the listeners before the server object is released.
TestServer::~TestServer() { soup_server_disconnect(server_.get()); }

std::string TestServer::origin(const std::string& host) const {
  return scheme_ + "://" + host + ":" + std::to_string(port_);
}

bool TestServer::saw(const std::string& host, const std::string& path) const {
  // The key is built exactly as handle logs it: Host header plus path. For example, a request to
  // origin("localhost") + "/a" on port 40000 is stored as "localhost:40000/a".
  const std::string wanted = host + ":" + std::to_string(port_) + path;
  return std::find(requests_.begin(), requests_.end(), wanted) != requests_.end();
}

void TestServer::handle(SoupServer* /*server*/, SoupServerMessage* message, const char* path,
                        GHashTable* query, gpointer data) {
  auto* self = static_cast<TestServer*>(data);
  const char* host =
      soup_message_headers_get_one(soup_server_message_get_request_headers(message), "Host");
  // A request without a Host header is logged with only its path.
  self->requests_.push_back(std::string(host ? host : "") + path);
  if (std::string(path) == "/redirect") {
    const char* target =
        query ? static_cast<const char*>(g_hash_table_lookup(query, "to")) : nullptr;
    soup_server_message_set_redirect(message, 302, target ? target : "/");
    return;
  }
  auto page = self->pages_.find(path);
  if (page == self->pages_.end()) {
    soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  soup_server_message_set_status(message, 200, nullptr);
  const char* type = g_str_has_suffix(path, ".svg") ? "image/svg+xml" : "text/html; charset=utf-8";
  // SOUP_MEMORY_COPY makes libsoup copy the body, so later changes to pages_ do not affect a
  // response already set.
  soup_server_message_set_response(message, type, SOUP_MEMORY_COPY, page->second.data(),
                                   page->second.size());
}
