// The window shell's "resources" module: releases a host-side object by number.
#pragma once

#include <memory>

#include "bridge/module.h"
#include "shell/resource_table.h"

namespace zentario::shell {

class ResourcesModule : public bridge::Module {
 public:
  explicit ResourcesModule(std::shared_ptr<ResourceTable> resources)
      : resources_(std::move(resources)) {}
  std::string_view name() const override { return "resources"; }
  bridge::Commands commands() override;

 private:
  Expected<bridge::Json> close(const bridge::Invocation& call);

  std::shared_ptr<ResourceTable> resources_;
};

// The text for a number that names no resource (or one of another kind).
std::string unknown_resource_error(std::uint32_t rid);

}  // namespace zentario::shell
