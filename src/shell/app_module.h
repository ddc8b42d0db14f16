// The window shell's "app" module: who the application is, and listeners for
// application events (this program emits none, so listeners only wait).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "bridge/module.h"

namespace zentario::shell {

struct AppInfo {
  std::string name;        // product name, "ZENTARIO AI"
  std::string version;     // "1.0.1"
  std::string identifier;  // "ai.zentario.desktop"
  // How the program was installed ("deb", "nsis", ...), null when unknown.
  std::optional<std::string> bundle_type;
};

// The window shell's own version text.
inline constexpr std::string_view kShellVersion = "1.4.0";

class AppModule final : public bridge::Module {
 public:
  explicit AppModule(AppInfo info) : info_(std::move(info)) {}
  std::string_view name() const override { return "app"; }
  bridge::Commands commands() override;

 private:
  struct Listener {
    std::string event;
    bridge::Channel channel;
  };

  // Also drops the listeners whose document is gone.
  Expected<bridge::Json> register_listener(const bridge::Invocation& call);
  Expected<bridge::Json> remove_listener(const bridge::Invocation& call);

  AppInfo info_;
  std::mutex mutex_;
  std::uint32_t next_listener_id_ = 1;
  std::map<std::uint32_t, Listener> listeners_;
};

}  // namespace zentario::shell
