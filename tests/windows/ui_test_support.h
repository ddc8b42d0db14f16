// Top-level test windows with a child standing in for the engine's window,
// activation, typed keys and waits on conditions for the shell's Win32 tests.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace zentario::testing {

// Handles the thread's messages until `done` holds, waiting for new ones in
// between; false when it never did (bounded so a fault fails, not hangs).
// `translate` sees each message first, as the host's loop's accelerators do.
bool pump_until(const std::function<bool()>& done,
                const std::function<bool(MSG&)>& translate = nullptr);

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
