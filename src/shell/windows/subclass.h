// The Win32 back ends watch the main window through subclass procedures
// (SetWindowSubclass), which Windows calls: whatever their handling throws
// goes to the log, and the message goes on to the window as if unhandled.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include "base/failure.h"

namespace zentario::shell {

inline LRESULT pass_to_window(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR) noexcept {
  return DefSubclassProc(window, message, wparam, lparam);
}

// The procedure to give SetWindowSubclass and RemoveWindowSubclass.
template <auto Procedure>
inline constexpr SUBCLASSPROC guarded_subclass = guarded<Procedure, pass_to_window>;

}  // namespace zentario::shell
