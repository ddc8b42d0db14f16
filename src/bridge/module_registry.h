// The registered modules in registration order, under one lock that is held
// while a module is looked up and its handler runs.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/module.h"

namespace zentario::bridge {

class ModuleRegistry {
 public:
  enum class Dispatch { Handled, NoSuchCommand, NoSuchModule };

  void add(std::unique_ptr<Module> module);

  // Gives the call to the first module named module_name.
  Dispatch dispatch(std::string_view module_name, Invocation& call);

  // Each module's non-empty page script, in registration order.
  std::vector<std::string> page_scripts() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Module>> modules_;
};

}  // namespace zentario::bridge
