// Keyboard accelerators as pages write them ("CmdOrCtrl+Shift+K", "Alt+F4").
#pragma once

#include <string>
#include <string_view>

#include "base/expected.h"

namespace zentario::shell {

struct Accelerator {
  bool control = false;  // CmdOrCtrl, Ctrl, Control, CommandOrControl
  bool shift = false;
  bool alt = false;    // Alt, Option
  bool super = false;  // Super, Meta, Cmd, Command
  std::string key;     // upper-case letter or digit, or a named key ("F4", "Space", "Plus", ...)
};

// Modifiers in any order and case, one key last, joined by '+'.
Expected<Accelerator> parse_accelerator(std::string_view text);

}  // namespace zentario::shell
