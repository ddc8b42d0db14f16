#include "shell/resources_module.h"

#include <string>

namespace zentario::modules {

std::string unknown_resource_error(std::uint32_t rid) {
  return "resource id " + std::to_string(rid) + " is invalid";
}

bool ResourcesModule::handle(bridge::Invocation& call) {
  if (call.command != "close") return false;
  auto rid = call.args.u32("rid");
  if (!rid) {
    call.answer.reject(rid.error());
  } else if (!resources_->close(*rid)) {
    call.answer.reject(unknown_resource_error(*rid));
  } else {
    call.answer.resolve(nullptr);
  }
  return true;
}

}  // namespace zentario::modules
