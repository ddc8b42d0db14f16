// The browser keys of the window, as the Windows engine gives them by
// default: which key chord does what. Who gets a key first is the same on
// both platforms: the window menu's own accelerators, then the page (a
// keydown handler that calls preventDefault keeps the key), and only then
// these. Zoom keys are not among them (the window has no zoom), and neither
// are the developer-tools keys (F12, Ctrl+Shift+I/J/C, Ctrl+U): the window
// has no developer tools.
#pragma once

#include <string>

namespace zentario::host {

enum class BrowserAction {
  None,
  Reload,
  ReloadBypassingCache,
  Back,
  Forward,
  Print,
  Find,
  FindNext,
  FindPrevious,
};

// A key with the modifiers held. `key` names it as the menu accelerators do:
// an upper-case letter ("R"), "F1" to "F24", "Left" or "Right".
struct KeyChord {
  std::string key;
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
};

// What the chord does; None for every chord that is not exactly one of the
// browser keys (Ctrl+Alt+R is nothing, as AltGr combinations must stay text).
BrowserAction browser_key_action(const KeyChord& chord);

}  // namespace zentario::host
