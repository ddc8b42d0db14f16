/*
 * Turns the argument list into a start request and builds the version and help texts from the
 * fixed configuration; the texts are needed only when the request is not Run.
 */
#include "app/command_line.h"

namespace zentario {

StartRequest read_command_line(std::span<const std::string_view> arguments) {
  StartRequest request;
  for (const std::string_view argument : arguments) {
    // The loop stops at "--" or at the first --help or -h, so {"--version", "-h"} gives ShowHelp
    // and {"--", "--help"} stays Run; --version only sets the action and scanning goes on.
    if (argument == "--") break;
    if (argument == "--help" || argument == "-h") {
      request.action = StartRequest::Action::ShowHelp;
      break;
    }
    if (argument == "--version") request.action = StartRequest::Action::ShowVersion;
  }
  return request;
}

std::string version_text(const config::FixedConfig& config) {
  return config.product_name() + " " + config.version_text() + "\n";
}

std::string help_text(const config::FixedConfig& config) {
  const std::string& name = config.package().package_name;
  return "Usage: " + name + " [OPTION...]\n\n" + "Shows the " + config.product_name() +
         " web application in a window of its own; a second start brings\n"
         "the running window to the front.\n\n"
         "Options:\n"
         "  -h, --help     Show this help and exit\n"
         "  --version      Show the version and exit\n\n"
         "Other arguments are ignored. The profile, cache and environment are described\n"
         "in " +
         name + "(1).\n";
}

}  // namespace zentario
