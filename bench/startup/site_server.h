// Serves the files of one folder ("/" is index.html) over HTTP or HTTPS on
// app.localhost, from a thread of its own so that the bench's polling of the
// screen never delays an answer.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace zentario::bench {

class SiteServer {
 public:
  // Port 0 takes any free port; empty `cert` serves plain HTTP.
  static std::unique_ptr<SiteServer> start(const std::filesystem::path& folder, int port,
                                           const std::string& cert, const std::string& key,
                                           std::string* error);
  ~SiteServer();
  SiteServer(const SiteServer&) = delete;
  SiteServer& operator=(const SiteServer&) = delete;

  const std::string& address() const;

  struct State;

 private:
  explicit SiteServer(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zentario::bench
