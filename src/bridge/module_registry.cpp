#include "bridge/module_registry.h"

#include <utility>

namespace zentario::bridge {

void ModuleRegistry::add(std::unique_ptr<Module> module) { modules_.push_back(std::move(module)); }

ModuleRegistry::Dispatch ModuleRegistry::dispatch(std::string_view module_name, Invocation& call) {
  for (const auto& module : modules_) {
    if (module->name() == module_name) {
      return module->handle(call) ? Dispatch::Handled : Dispatch::NoSuchCommand;
    }
  }
  return Dispatch::NoSuchModule;
}

std::vector<std::string> ModuleRegistry::page_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& module : modules_) {
    if (!module->page_script().empty()) scripts.emplace_back(module->page_script());
  }
  return scripts;
}

}  // namespace zentario::bridge
