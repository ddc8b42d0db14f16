// Ends through the program's fatal path, after arranging every clean way out
// that a fail-fast ending must bypass.
#include <windows.h>

#include <cstdlib>

#include "base/fatal.h"

namespace {

LONG WINAPI exit_cleanly(EXCEPTION_POINTERS*) {
  ExitProcess(0);
  return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main() {
  std::atexit([] { std::_Exit(0); });
  SetUnhandledExceptionFilter(exit_cleanly);
  zentario::fatal_exit(zentario::fatal_message(zentario::FatalFailure::Setup,
                                               "Could not find the webview runtime,\r\nmake sure"));
}
