// The registered modules in registration order. Used on the user-interface
// thread only (registration at start, then calls), so it holds no lock: a
// module's handler may itself run a nested event loop (a popup menu) in which
// further calls arrive.
#pragma once

#include <memory>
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
  std::vector<std::unique_ptr<Module>> modules_;
};

}  // namespace zentario::bridge
