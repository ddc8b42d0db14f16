#include "shell/resources_module.h"

#include <string>

#include "shell/command_table.h"

namespace zentario::shell {

std::string unknown_resource_error(std::uint32_t rid) {
  return "resource id " + std::to_string(rid) + " is invalid";
}

bool ResourcesModule::handle(bridge::Invocation& call) {
  static const CommandTable<ResourcesModule> commands = {
      {"close", answers_with<ResourcesModule>(&ResourcesModule::close)},
  };
  return run_command(commands, *this, call);
}

Expected<bridge::Json> ResourcesModule::close(const bridge::Invocation& call) {
  auto rid = call.args.u32("rid");
  if (!rid) return make_error(rid.error());
  if (!resources_->close(*rid)) return make_error(unknown_resource_error(*rid));
  return bridge::Json(nullptr);
}

}  // namespace zentario::shell
