#include "shell/app_module.h"

#include <utility>

#include "bridge/command_table.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandTable;

bridge::Commands AppModule::commands() {
  // Facts about the application, read from its info.
  const auto fact = [](bridge::Json (*read)(const AppInfo&)) {
    return answers_with<AppModule>(
        [read](AppModule& self, const bridge::Invocation&) -> Expected<bridge::Json> {
          return read(self.info_);
        });
  };
  static const CommandTable<AppModule> table = {
      {"name", fact([](const AppInfo& info) { return bridge::Json(info.name); })},
      {"version", fact([](const AppInfo& info) { return bridge::Json(info.version); })},
      {"identifier", fact([](const AppInfo& info) { return bridge::Json(info.identifier); })},
      {"vessa_version",
       fact([](const AppInfo&) { return bridge::Json(std::string(kShellVersion)); })},
      {"bundle_type", fact([](const AppInfo& info) {
         return info.bundle_type ? bridge::Json(*info.bundle_type) : bridge::Json();
       })},
      // The program shows exactly one window.
      {"supports_multiple_windows", fact([](const AppInfo&) { return bridge::Json(false); })},
      {"register_listener", answers_with<AppModule>(&AppModule::register_listener)},
      {"remove_listener", answers_with<AppModule>(&AppModule::remove_listener)},
  };
  return bind_commands(table, *this);
}

// { event: string, handler: "__CHANNEL__:<id>" } -> listener id (number)
Expected<bridge::Json> AppModule::register_listener(const bridge::Invocation& call) {
  auto event = call.args.string("event");
  if (!event) return make_error(event.error());
  auto channel = call.args.channel("handler");
  if (!channel) return make_error(channel.error());
  std::lock_guard lock(mutex_);
  // Listeners end with their document, as the event hub's do: a page that
  // registers on every load and never removes keeps nothing past the load.
  std::erase_if(listeners_, [](const auto& entry) { return !entry.second.channel.current(); });
  const std::uint32_t id = next_listener_id_++;
  listeners_.emplace(id, Listener{std::move(*event), std::move(*channel)});
  return bridge::Json(id);
}

// { event: string, id: number } -> null; an unknown id is no error.
Expected<bridge::Json> AppModule::remove_listener(const bridge::Invocation& call) {
  auto event = call.args.string("event");
  if (!event) return make_error(event.error());
  auto id = call.args.u32("id");
  if (!id) return make_error(id.error());
  std::lock_guard lock(mutex_);
  if (const auto found = listeners_.find(*id);
      found != listeners_.end() && found->second.event == *event) {
    listeners_.erase(found);
  }
  return bridge::Json(nullptr);
}

}  // namespace zentario::shell
