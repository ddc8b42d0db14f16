/*
 * Binds the page commands listen, unlisten, emit and emit_to to the EventHub held in hub_. Each
 * handler first validates the event name, then reads an optional target, and answers with a
 * listener id or null. Argument errors are worded through bridge::invalid_args_error with the
 * command and the argument's name.
 */
#include "shell/event_module.h"

#include <string>

#include "bridge/command_table.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandTable;

using bridge::Json;

namespace {

Expected<std::string> event_name(const bridge::Arguments& args) {
  auto event = args.string("event");
  // The argument reader's own error for a missing or mistyped event is returned as is.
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
  // An absent target gives kind Any with an empty label, which matches every listener.
  if (!json) return EventTarget{};
  auto target = parse_event_target(*json);
  if (!target)
    return make_error(bridge::invalid_args_error(args.command(), "target", target.error()));
  return target;
}

}  // namespace

bridge::Commands EventModule::commands() {
  static const CommandTable<EventModule> table = {
      {"listen", answers_with<EventModule>(&EventModule::listen)},
      {"unlisten", answers_with<EventModule>(&EventModule::unlisten)},
      {"emit", answers_with<EventModule>(&EventModule::emit)},
      {"emit_to", answers_with<EventModule>(&EventModule::emit_to)},
  };
  return bind_commands(table, *this);
}

Expected<Json> EventModule::listen(const bridge::Invocation& call) {
  auto event = event_name(call.args);
  if (!event) return make_error(event.error());
  auto target = target_argument(call.args);
  if (!target) return make_error(target.error());
  auto handler = call.args.channel("handler");
  if (!handler) return make_error(handler.error());
  // The id comes from the hub's counter and is the value unlisten expects as eventId.
  return Json(hub_->listen(*event, *target, *handler));
}

Expected<Json> EventModule::unlisten(const bridge::Invocation& call) {
  auto event = event_name(call.args);
  if (!event) return make_error(event.error());
  auto id = call.args.u32("eventId");
  if (!id) return make_error(id.error());
  // The hub's result is ignored, so an unknown id or a mismatched event still answers null.
  hub_->unlisten(*event, *id);
  return Json(nullptr);
}

Expected<Json> EventModule::emit(const bridge::Invocation& call) {
  auto event = event_name(call.args);
  if (!event) return make_error(event.error());
  // A missing payload is sent as JSON null.
  hub_->emit(*event, call.args.optional_member("payload").value_or(nullptr));
  return Json(nullptr);
}

Expected<Json> EventModule::emit_to(const bridge::Invocation& call) {
  auto event = event_name(call.args);
  if (!event) return make_error(event.error());
  auto target = target_argument(call.args);
  if (!target) return make_error(target.error());
  // Unlike emit, the target here filters listeners by the hub's matching rules.
  hub_->emit_to(*target, *event, call.args.optional_member("payload").value_or(nullptr));
  return Json(nullptr);
}

}  // namespace zentario::shell
