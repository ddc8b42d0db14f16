// The window shell's "webview" module: the one web view and its geometry.
#pragma once

#include <memory>

#include "bridge/module.h"
#include "shell/window_backend.h"

namespace zentario::shell {

// Serves the "webview" commands, reading every answer from the backend at call time rather than
// keeping copies.
class WebviewModule : public bridge::Module {
 public:
  explicit WebviewModule(std::shared_ptr<WindowBackend> window) : window_(std::move(window)) {}
  std::string_view name() const override { return "webview"; }
  bridge::Commands commands() override;

 private:
  Expected<bridge::Json> all_webviews(const bridge::Invocation& call);
  Expected<bridge::Json> position(const bridge::Invocation& call);
  Expected<bridge::Json> size(const bridge::Invocation& call);
  Expected<bridge::Json> toggle_devtools(const bridge::Invocation& call);

  // Dereferenced without a check in every command, so it must not be null.
  std::shared_ptr<WindowBackend> window_;
};

}  // namespace zentario::shell
