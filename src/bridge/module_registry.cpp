/*
 * Sends each call to a registered module by name and then to a command in that module's table, and
 * lists the command names and page scripts for the page side. Each module's command table is taken
 * once in add and stored beside the module, so dispatch and the listings read that stored map
 * without asking the module again.
 */
#include "bridge/module_registry.h"

#include <utility>

#include "bridge/exception_barrier.h"
#include "bridge/protocol.h"

namespace zentario::bridge {

bool run_command(const Commands& commands, const Invocation& call) {
  const auto found = commands.find(call.command);
  if (found == commands.end()) return false;
  // The handler runs behind answer_failures, so a throw fails only this call and is answered with
  // the failure text.
  answer_failures(call.answer, call.command, [&] { found->second(call); });
  return true;
}

void ModuleRegistry::add(std::unique_ptr<Module> module) {
  // The commands are read before the module is moved into the entry, because the pointer is empty
  // after the move.
  Commands commands = module->commands();
  modules_.push_back(Entry{std::move(module), std::move(commands)});
}

ModuleRegistry::Dispatch ModuleRegistry::dispatch(std::string_view module_name,
                                                  const Invocation& call) const {
  for (const auto& entry : modules_) {
    if (entry.module->name() == module_name) {
      return run_command(entry.commands, call) ? Dispatch::Handled : Dispatch::NoSuchCommand;
    }
  }
  return Dispatch::NoSuchModule;
}

std::vector<std::string> ModuleRegistry::command_names() const {
  std::vector<std::string> names;
  for (const auto& entry : modules_) {
    for (const auto& command : entry.commands) {
      names.push_back(std::string(protocol::kPluginPrefix) + std::string(entry.module->name()) +
                      "|" + command.first);
    }
  }
  return names;
}

std::vector<std::string> ModuleRegistry::page_scripts() const {
  std::vector<std::string> scripts;
  for (const auto& entry : modules_) {
    if (!entry.module->page_script().empty()) scripts.emplace_back(entry.module->page_script());
  }
  return scripts;
}

}  // namespace zentario::bridge
