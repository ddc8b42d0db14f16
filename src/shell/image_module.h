// The window shell's "image" module: images made from RGBA, encoded bytes or
// a file, kept in the resource table, read back as RGBA and size. Files are
// read and images decoded on the workers, never on the user-interface thread.
#pragma once

#include <memory>

#include "bridge/module.h"
#include "shell/resource_table.h"

namespace zentario::shell {

class ImageModule : public bridge::Module {
 public:
  ImageModule(std::shared_ptr<ResourceTable> resources, bridge::TaskRunner& workers)
      : resources_(std::move(resources)), workers_(workers) {}
  std::string_view name() const override { return "image"; }
  bridge::Commands commands() override;

 private:
  Expected<bridge::Json> create(const bridge::Invocation& call);
  void decode_bytes(const bridge::Invocation& call);
  void decode_file(const bridge::Invocation& call);
  void rgba(const bridge::Invocation& call);
  Expected<bridge::Json> size(const bridge::Invocation& call);

  std::shared_ptr<ResourceTable> resources_;
  bridge::TaskRunner& workers_;
};

}  // namespace zentario::shell
