// ZENTARIO AI: the hosted web application in a desktop window. Every setting
// is fixed at build time; the Linux program answers --version and --help as
// GTK programs do (app/command_line.h), the Windows program ignores its
// arguments.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "app/command_line.h"
#include "base/log.h"

namespace {

// The exit status when the command line asked for an answer instead of the
// program (written before the display, the session bus or the profile is
// touched), or nothing when the program is to start.
std::optional<int> answer_command_line([[maybe_unused]] int argc, [[maybe_unused]] char** argv) {
#ifdef _WIN32
  return std::nullopt;
#else
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  const zentario::StartRequest request = zentario::read_command_line(arguments);
  if (request.action == zentario::StartRequest::Action::Run) return std::nullopt;
  auto config = zentario::config::FixedConfig::build({});
  if (!config) {
    zentario::log_line(config.error());
    return EXIT_FAILURE;
  }
  const std::string text = request.action == zentario::StartRequest::Action::ShowVersion
                               ? zentario::version_text(*config)
                               : zentario::help_text(*config);
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = answer_command_line(argc, argv)) return *status;
  zentario::Application app;
  // Leaving through exit() keeps the application alive to the end: the web
  // engine, workers and windows are reclaimed with the process instead of
  // being torn down piece by piece.
  std::exit(app.run());
}
