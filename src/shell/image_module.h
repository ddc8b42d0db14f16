// The window shell's "image" module: images made from RGBA, encoded bytes or
// a file, kept in the resource table, read back as RGBA and size.
#pragma once

#include <memory>

#include "bridge/module.h"
#include "shell/resource_table.h"

namespace zentario::modules {

class ImageModule : public bridge::Module {
 public:
  explicit ImageModule(std::shared_ptr<ResourceTable> resources)
      : resources_(std::move(resources)) {}
  std::string_view name() const override { return "image"; }
  bool handle(bridge::Invocation& call) override;

 private:
  std::shared_ptr<ResourceTable> resources_;
};

}  // namespace zentario::modules
