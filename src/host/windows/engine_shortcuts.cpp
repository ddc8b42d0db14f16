/*
 * Reads the live Ctrl, Shift and Alt state into a chord and looks it up in a copy of an
 * accelerator table. Only virtual-key entries whose three modifier flags all agree count.
 */
#include "host/windows/engine_shortcuts.h"

#include <vector>

namespace zentario::host::windows {

KeyChord chord_with_current_modifiers(UINT key) {
  auto down = [](int modifier) { return (GetKeyState(modifier) & 0x8000) != 0; };
  return {key, down(VK_CONTROL), down(VK_SHIFT), down(VK_MENU)};
}

std::optional<WORD> find_shortcut(HACCEL table, const KeyChord& chord) {
  if (table == nullptr) return std::nullopt;
  // With no buffer the call returns the entry count; zero or less gives nothing.
  const int count = CopyAcceleratorTableW(table, nullptr, 0);
  if (count <= 0) return std::nullopt;
  std::vector<ACCEL> entries(static_cast<std::size_t>(count));
  CopyAcceleratorTableW(table, entries.data(), count);
  for (const ACCEL& entry : entries) {
    // Character-code entries are skipped.
    if ((entry.fVirt & FVIRTKEY) == 0 || entry.key != chord.key) continue;
    if (((entry.fVirt & FCONTROL) != 0) != chord.control ||
        ((entry.fVirt & FSHIFT) != 0) != chord.shift || ((entry.fVirt & FALT) != 0) != chord.alt)
      continue;
    return entry.cmd;
  }
  return std::nullopt;
}

}  // namespace zentario::host::windows
