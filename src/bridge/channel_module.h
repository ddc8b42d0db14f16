// The bridge's own module: hands parked channel messages to the page
// ("plugin:__channel__|fetch", data id in the Zentario-Channel-Id header).
#pragma once

#include <memory>

#include "bridge/channel.h"
#include "bridge/module.h"

namespace zentario::bridge {

class ChannelModule final : public Module {
 public:
  explicit ChannelModule(std::shared_ptr<ChannelStore> store) : store_(std::move(store)) {}
  std::string_view name() const override;
  Commands commands() override;

 private:
  void fetch(const Invocation& call);

  std::shared_ptr<ChannelStore> store_;
};

}  // namespace zentario::bridge
