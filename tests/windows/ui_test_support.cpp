/*
 * Helpers for UI tests: they create a shown top-level window, make it active and foreground, send
 * key chords as synthetic input, read a window's title, and read or empty the clipboard's Unicode
 * text.
 */
#include "ui_test_support.h"

#include <vector>

namespace zentario::testing {

HWND make_top_window(const wchar_t* title) {
  // The class is registered once, by the static's initialiser on the first call; every later
  // window reuses that atom.
  static const ATOM window_class = [] {
    WNDCLASSW description{};
    description.lpfnWndProc = DefWindowProcW;
    description.hInstance = GetModuleHandleW(nullptr);
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.lpszClassName = L"ZentarioShellTestWindow";
    return RegisterClassW(&description);
  }();
  HWND window =
      CreateWindowExW(0, MAKEINTATOM(window_class), title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                      100, 100, 640, 480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  return window;
}

bool activate(HWND window) {
  SetForegroundWindow(window);
  SetActiveWindow(window);
  // True only once the window is both the active and the foreground window.
  return pump_until(
      [window] { return GetActiveWindow() == window && GetForegroundWindow() == window; });
}

void type_keys(WORD key, bool control, bool shift, bool alt) {
  std::vector<WORD> down;
  if (control) down.push_back(VK_CONTROL);
  if (shift) down.push_back(VK_SHIFT);
  if (alt) down.push_back(VK_MENU);
  down.push_back(key);
  std::vector<INPUT> inputs;
  for (WORD code : down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = code;
    inputs.push_back(input);
  }
  // Keys are released in reverse order: Ctrl+Shift+C goes down as Ctrl, Shift, C and up as C,
  // Shift, Ctrl.
  for (auto it = down.rbegin(); it != down.rend(); ++it) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = *it;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::wstring window_text(HWND window) {
  // One extra slot for the terminating null; the resize then keeps only the characters actually
  // copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::wstring clipboard_text() {
  std::wstring text;
  // Empty text when the clipboard cannot be opened or holds no Unicode text.
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = chars;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void empty_clipboard() {
  if (!OpenClipboard(nullptr)) return;
  EmptyClipboard();
  CloseClipboard();
}

}  // namespace zentario::testing
