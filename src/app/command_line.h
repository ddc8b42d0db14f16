// The Linux program's command line, as GTK programs have it: --version and
// --help answer on standard output and end the program before anything of
// it starts (no display, session bus or profile); every other argument is
// ignored. The Windows program takes no options and ignores every argument.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "config/fixed_config.h"

namespace zentario {

struct StartRequest {
  enum class Action {
    Run,          // start (or bring the running instance forward)
    ShowVersion,  // print version_text and end
    ShowHelp,     // print help_text and end
  };
  Action action = Action::Run;
};

// Reads the arguments after the program's name. --help (or -h) wins over
// --version wherever each stands; after "--" nothing is an option.
StartRequest read_command_line(std::span<const std::string_view> arguments);

// "ZENTARIO AI 1.0.1" and a line break.
std::string version_text(const config::FixedConfig& config);

// A short usage under the package's program name, ending with a line break.
std::string help_text(const config::FixedConfig& config);

}  // namespace zentario
