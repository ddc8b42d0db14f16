#include "shell/event_module.h"

#include <string>

namespace zentario::modules {
namespace {

Expected<std::string> event_name(const bridge::Arguments& args) {
  auto event = args.string("event");
  if (!event) return event;
  if (!is_valid_event_name(*event)) {
    return make_error(bridge::invalid_args_error(
        args.command(), "event",
        "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."));
  }
  return event;
}

Expected<EventTarget> target_argument(const bridge::Arguments& args) {
  auto json = args.optional_member("target");
  if (!json) return EventTarget{};
  auto target = parse_event_target(*json);
  if (!target)
    return make_error(bridge::invalid_args_error(args.command(), "target", target.error()));
  return target;
}

}  // namespace

bool EventModule::handle(bridge::Invocation& call) {
  const bridge::Arguments& args = call.args;
  const std::string& command = call.command;
  if (command != "listen" && command != "unlisten" && command != "emit" && command != "emit_to") {
    return false;
  }
  auto event = event_name(args);
  if (!event) return call.answer.reject(event.error()), true;

  if (command == "listen") {
    auto target = target_argument(args);
    if (!target) return call.answer.reject(target.error()), true;
    auto handler = args.channel("handler");
    if (!handler) return call.answer.reject(handler.error()), true;
    call.answer.resolve(hub_->listen(*event, *target, *handler));
  } else if (command == "unlisten") {
    auto id = args.u32("eventId");
    if (!id) return call.answer.reject(id.error()), true;
    hub_->unlisten(*event, *id);
    call.answer.resolve(nullptr);
  } else {
    const bridge::Json payload = args.optional_member("payload").value_or(nullptr);
    if (command == "emit") {
      hub_->emit(*event, payload);
    } else {
      auto target = target_argument(args);
      if (!target) return call.answer.reject(target.error()), true;
      hub_->emit_to(*target, *event, payload);
    }
    call.answer.resolve(nullptr);
  }
  return true;
}

}  // namespace zentario::modules
