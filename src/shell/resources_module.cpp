/*
 * Serves "close", which drops the shared table's hold on one number.
 */
#include "shell/resources_module.h"

#include <string>

#include "bridge/command_table.h"

namespace zentario::shell {

using bridge::answers_with;
using bridge::bind_commands;
using bridge::CommandTable;

// Example: 7 gives "resource id 7 is invalid".
std::string unknown_resource_error(std::uint32_t rid) {
  return "resource id " + std::to_string(rid) + " is invalid";
}

bridge::Commands ResourcesModule::commands() {
  static const CommandTable<ResourcesModule> table = {
      {"close", answers_with<ResourcesModule>(&ResourcesModule::close)},
  };
  return bind_commands(table, *this);
}

Expected<bridge::Json> ResourcesModule::close(const bridge::Invocation& call) {
  auto rid = call.args.u32("rid");
  if (!rid) return make_error(rid.error());
  // A second close of the same number fails, since the table no longer has it.
  if (!resources_->close(*rid)) return make_error(unknown_resource_error(*rid));
  return bridge::Json(nullptr);
}

}  // namespace zentario::shell
