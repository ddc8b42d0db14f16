/*
 * Builds the fatal diagnostic for each FatalFailure and writes it to standard error before ending
 * through fail_fast; one_line turns line breaks into spaces so a description cannot split the
 * diagnostic.
 */
#include "base/fatal.h"

#include <cstdio>

namespace zentario {
namespace {

std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return line;
}

}  // namespace

std::string fatal_message(FatalFailure failure, std::string_view description) {
  switch (failure) {
    case FatalFailure::ConfigurationThread:
      return "unable to create thread with 8MiB stack: " + one_line(description);
    case FatalFailure::Build:
      return "ZENTARIO AI could not start: " + one_line(description);
    case FatalFailure::Setup:
      return "Failed to setup app: " + one_line(description);
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer: the bare
  // flattened description.
  return one_line(description);
}

void fatal_exit(std::string_view message) {
  const std::string line = one_line(message) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  fail_fast();
}

}  // namespace zentario
