// The window menu's shortcuts while the engine has the keyboard focus: its
// key messages never reach the host's message loop, so the engine's
// accelerator-key event is matched against the same table.
#pragma once

#include <windows.h>

#include <optional>

namespace zentario::host::windows {

struct KeyChord {
  UINT key = 0;  // virtual key
  bool control = false;
  bool shift = false;
  bool alt = false;
};

// The modifiers as this thread's keyboard state has them now.
KeyChord chord_with_current_modifiers(UINT key);

// The command of the table's entry for exactly this chord, if any.
std::optional<WORD> find_shortcut(HACCEL table, const KeyChord& chord);

}  // namespace zentario::host::windows
