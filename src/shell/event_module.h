// The window shell's "event" module: the page's side of the event hub.
#pragma once

#include <memory>

#include "bridge/module.h"
#include "shell/event_hub.h"

namespace zentario::shell {

class EventModule : public bridge::Module {
 public:
  explicit EventModule(std::shared_ptr<EventHub> hub) : hub_(std::move(hub)) {}
  std::string_view name() const override { return "event"; }
  bridge::Commands commands() override;

 private:
  Expected<bridge::Json> listen(const bridge::Invocation& call);
  Expected<bridge::Json> unlisten(const bridge::Invocation& call);
  Expected<bridge::Json> emit(const bridge::Invocation& call);
  Expected<bridge::Json> emit_to(const bridge::Invocation& call);

  std::shared_ptr<EventHub> hub_;
};

}  // namespace zentario::shell
