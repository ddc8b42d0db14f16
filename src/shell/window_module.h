// The window shell's "window" module: read-only state of the main window and
// the maximise toggle that a drag region's double click asks for.
#pragma once

#include <memory>

#include "bridge/module.h"
#include "shell/window_backend.h"

namespace zentario::shell {

bridge::Json to_json(const PhysicalPosition& position);
bridge::Json to_json(const PhysicalSize& size);
bridge::Json to_json(const Monitor& monitor);

class WindowModule : public bridge::Module {
 public:
  explicit WindowModule(std::shared_ptr<WindowBackend> window) : window_(std::move(window)) {}
  std::string_view name() const override { return "window"; }
  bridge::Commands commands() override;
  WindowBackend& window() const { return *window_; }

 private:
  std::shared_ptr<WindowBackend> window_;
};

}  // namespace zentario::shell
