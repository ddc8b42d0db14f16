// Top-level test windows with a child standing in for the engine's window,
// activation and typed keys for the shell's Win32 tests (waits on conditions:
// support/pump_until.h).
#pragma once

#include <windows.h>

#include <string>

#include "support/pump_until.h"

namespace zentario::testing {

// A visible top-level window of a class of the tests' own.
HWND make_top_window(const wchar_t* title);

// Makes the window the active and foreground one, as a user's click would.
bool activate(HWND window);

// Presses the key with the modifiers down, then releases all, as typed input.
void type_keys(WORD key, bool control, bool shift = false, bool alt = false);

std::wstring window_text(HWND window);
std::wstring clipboard_text();
void empty_clipboard();

}  // namespace zentario::testing
