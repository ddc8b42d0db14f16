// A small HTTP server for the window tests, on the test's own main loop:
// fixed pages by path (whatever the host name), redirects, and a log of
// the requests it saw.
#pragma once

#include <libsoup/soup.h>

#include <map>
#include <string>
#include <vector>

#include "base/linux/glib_ptr.h"

class TestServer {
 public:
  TestServer();
  // HTTPS with this certificate and key (PEM files).
  TestServer(const std::string& certificate_file, const std::string& key_file);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  // Serves `body` at `path` for every host name: as SVG where the path ends
  // in ".svg", else as text/html.
  void page(const std::string& path, std::string body) { pages_[path] = std::move(body); }
  // "http://<host>:<port>" for a host name that resolves to loopback.
  std::string origin(const std::string& host) const;
  int port() const { return port_; }
  // "host:port/path" of every request seen, in order.
  const std::vector<std::string>& requests() const { return requests_; }
  bool saw(const std::string& host, const std::string& path) const;

 private:
  static void handle(SoupServer* server, SoupServerMessage* message, const char* path,
                     GHashTable* query, gpointer self);

  void listen(bool tls);

  zentario::glib::ObjectPtr<SoupServer> server_;
  std::string scheme_ = "http";
  int port_ = 0;
  std::map<std::string, std::string> pages_;
  std::vector<std::string> requests_;
};
