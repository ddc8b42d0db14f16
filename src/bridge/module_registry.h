// The registered modules in registration order, each with its commands. Used
// on the user-interface thread only (registration at start, then calls), so
// it holds no lock: a module's handler may itself run a nested event loop (a
// popup menu) in which further calls arrive.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"

namespace zentario::bridge {

// Runs call.command's handler from commands behind the exception barrier
// (exception_barrier.h). False when commands has no such command; the call is
// then not answered.
bool run_command(const Commands& commands, const Invocation& call);

class ModuleRegistry {
 public:
  enum class Dispatch { Handled, NoSuchCommand, NoSuchModule };

  // Takes the module's commands once, here.
  void add(std::unique_ptr<Module> module);

  // Gives the call to the first module named module_name.
  Dispatch dispatch(std::string_view module_name, const Invocation& call) const;

  // "plugin:<module>|<command>" for every command of every module.
  std::vector<std::string> command_names() const;

  // Each module's non-empty page script, in registration order.
  std::vector<std::string> page_scripts() const;

 private:
  struct Entry {
    std::unique_ptr<Module> module;
    Commands commands;
  };
  std::vector<Entry> modules_;
};

}  // namespace zentario::bridge
