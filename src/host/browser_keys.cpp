/*
 * Maps a key chord to a browser action by searching a fixed table of key, Ctrl, Shift, Alt and
 * action. The first row whose key text and all three modifiers match exactly wins. A chord with
 * Super held, or one matching no row, gives None.
 */
#include "host/browser_keys.h"

namespace zentario::host {
namespace {

struct Binding {
  const char* key;
  bool control;
  bool shift;
  bool alt;
  BrowserAction action;
};

// No two rows share key and modifiers, so their order does not change the result. For example,
// Ctrl+Shift+R matches only the third row.
constexpr Binding kBindings[] = {
    {"R", true, false, false, BrowserAction::Reload},
    {"F5", false, false, false, BrowserAction::Reload},
    {"R", true, true, false, BrowserAction::ReloadBypassingCache},
    {"F5", false, true, false, BrowserAction::ReloadBypassingCache},
    {"F5", true, false, false, BrowserAction::ReloadBypassingCache},
    {"Left", false, false, true, BrowserAction::Back},
    {"Right", false, false, true, BrowserAction::Forward},
    {"P", true, false, false, BrowserAction::Print},
    {"F", true, false, false, BrowserAction::Find},
    {"F3", false, false, false, BrowserAction::FindNext},
    {"F3", false, true, false, BrowserAction::FindPrevious},
    {"G", true, false, false, BrowserAction::FindNext},
    {"G", true, true, false, BrowserAction::FindPrevious},
};

}  // namespace

BrowserAction browser_key_action(const KeyChord& chord) {
  // Super is no column of the table, so it is ruled out before the search.
  if (chord.super) return BrowserAction::None;
  for (const Binding& binding : kBindings) {
    if (chord.key == binding.key && chord.control == binding.control &&
        chord.shift == binding.shift && chord.alt == binding.alt)
      return binding.action;
  }
  return BrowserAction::None;
}

}  // namespace zentario::host
