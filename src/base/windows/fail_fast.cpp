// Fail-fast ending: the process ends at once with STATUS_STACK_BUFFER_OVERRUN
// (0xC0000409), past every exception handler and exit routine, and Windows
// Error Reporting records it. mingw-w64 declares no __fastfail, so the
// interrupt it compiles to is written out: int 0x29 with the code in ecx.
#include <windows.h>

#include "base/fatal.h"

namespace zentario {
namespace {

constexpr unsigned kFastFailFatalAppExit = 7;  // FAST_FAIL_FATAL_APP_EXIT
constexpr UINT kStatusStackBufferOverrun = 0xC0000409;

}  // namespace

void fail_fast() {
  asm volatile("int $0x29" : : "c"(kFastFailFatalAppExit) : "memory");
  // Not reached on any Windows that knows fail-fast (Windows 8 and later).
  TerminateProcess(GetCurrentProcess(), kStatusStackBufferOverrun);
  __builtin_unreachable();
}

}  // namespace zentario
