// The one way start-up and any later internal fatal error end the process:
// one diagnostic line on standard error, then the platform's fail-fast ending
// (no clean-up, no dialog, no exit handlers).
#pragma once

#include <string>
#include <string_view>

namespace zentario {

enum class FatalFailure {
  ConfigurationThread,  // the thread that builds the configuration did not start
  Build,                // building the application failed
  Setup,                // opening the main window failed
};

// The diagnostic line for a failure (without the line break). Line breaks in
// the description become spaces, so the diagnostic stays one line.
std::string fatal_message(FatalFailure failure, std::string_view description);

// Writes `message` and a line break to standard error, then fails fast.
[[noreturn]] void fatal_exit(std::string_view message);

// The platform's immediate, abnormal ending (base/linux: abort();
// base/windows: fail-fast with status 0xC0000409).
[[noreturn]] void fail_fast();

}  // namespace zentario
