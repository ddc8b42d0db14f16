#include "shell/app_module.h"

#include <utility>

namespace zentario::modules {

bool AppModule::handle(bridge::Invocation& call) {
  const std::string& command = call.command;
  if (command == "name") {
    call.answer.resolve(info_.name);
  } else if (command == "version") {
    call.answer.resolve(info_.version);
  } else if (command == "identifier") {
    call.answer.resolve(info_.identifier);
  } else if (command == "vessa_version") {
    call.answer.resolve(std::string(kShellVersion));
  } else if (command == "bundle_type") {
    call.answer.resolve(info_.bundle_type ? bridge::Json(*info_.bundle_type) : bridge::Json());
  } else if (command == "supports_multiple_windows") {
    // The program shows exactly one window.
    call.answer.resolve(false);
  } else if (command == "register_listener") {
    register_listener(call);
  } else if (command == "remove_listener") {
    remove_listener(call);
  } else {
    return false;
  }
  return true;
}

// { event: string, handler: "__CHANNEL__:<id>" } -> listener id (number)
void AppModule::register_listener(bridge::Invocation& call) {
  auto event = call.args.string("event");
  if (!event) return call.answer.reject(event.error());
  auto channel = call.args.channel("handler");
  if (!channel) return call.answer.reject(channel.error());
  std::lock_guard lock(mutex_);
  const std::uint32_t id = next_listener_id_++;
  listeners_.emplace(id, Listener{std::move(*event), std::move(*channel)});
  call.answer.resolve(id);
}

// { event: string, id: number } -> null; an unknown id is no error.
void AppModule::remove_listener(bridge::Invocation& call) {
  auto event = call.args.string("event");
  if (!event) return call.answer.reject(event.error());
  auto id = call.args.u32("id");
  if (!id) return call.answer.reject(id.error());
  std::lock_guard lock(mutex_);
  if (const auto found = listeners_.find(*id);
      found != listeners_.end() && found->second.event == *event) {
    listeners_.erase(found);
  }
  call.answer.resolve(nullptr);
}

}  // namespace zentario::modules
