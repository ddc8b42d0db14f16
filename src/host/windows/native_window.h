// The main window's Win32 handles, for the window shell's modules. Owned by
// the engine host; valid while the window exists.
#pragma once

#include <windows.h>

namespace zentario::host {

struct NativeWindow {
  HWND window = nullptr;
  HWND web_view = nullptr;  // the child window holding the engine; null once the page closed itself
  HACCEL accelerators = nullptr;  // the window menu's shortcuts, kept by the menu presenter
};

}  // namespace zentario::host
