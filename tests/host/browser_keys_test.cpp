/*
 * Checks browser_key_action, which maps a key chord to a BrowserAction. The first test lists
 * chords that must give a particular action. The second lists chords that must give None,
 * including mapped keys with extra or wrong modifiers.
 */
#include "host/browser_keys.h"

#include <gtest/gtest.h>

using zentario::host::browser_key_action;
using zentario::host::BrowserAction;
using zentario::host::KeyChord;

namespace {

// Modifier letters: c is Control, s is Shift, a is Alt and w is Super, and other letters are
// ignored. For example, chord("R", "cs") is Ctrl+Shift+R.
KeyChord chord(const char* key, const char* modifiers = "") {
  KeyChord c;
  c.key = key;
  for (const char* m = modifiers; *m != '\0'; ++m) {
    if (*m == 'c') c.control = true;
    if (*m == 's') c.shift = true;
    if (*m == 'a') c.alt = true;
    if (*m == 'w') c.super = true;
  }
  return c;
}

}  // namespace

// Shift, or Ctrl on F5, turns a reload into a cache-bypassing one. Shift reverses the direction of
// F3 and Ctrl+G.
TEST(BrowserKeys, EachKeyDoesWhatTheWindowsEngineDoes) {
  struct Case {
    KeyChord chord;
    BrowserAction action;
  };
  const Case cases[] = {
      {chord("R", "c"), BrowserAction::Reload},
      {chord("F5"), BrowserAction::Reload},
      {chord("R", "cs"), BrowserAction::ReloadBypassingCache},
      {chord("F5", "s"), BrowserAction::ReloadBypassingCache},
      {chord("F5", "c"), BrowserAction::ReloadBypassingCache},
      {chord("Left", "a"), BrowserAction::Back},
      {chord("Right", "a"), BrowserAction::Forward},
      {chord("P", "c"), BrowserAction::Print},
      {chord("F", "c"), BrowserAction::Find},
      {chord("F3"), BrowserAction::FindNext},
      {chord("F3", "s"), BrowserAction::FindPrevious},
      {chord("G", "c"), BrowserAction::FindNext},
      {chord("G", "cs"), BrowserAction::FindPrevious},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(browser_key_action(c.chord), c.action) << c.chord.key;
  }
}

// Adding Alt, Super or Ctrl to a mapped chord must yield None, so the mapping matches exact
// modifier sets, not a subset.
TEST(BrowserKeys, OtherChordsAreThePagesOwn) {
  const KeyChord cases[] = {
      // Letters without Ctrl are typing; arrows without Alt move the caret.
      chord("R"),
      chord("P", "s"),
      chord("Left"),
      chord("Right", "s"),
      chord("Left", "ca"),
      // AltGr arrives as Ctrl+Alt on some layouts: never a browser key.
      chord("R", "ca"),
      chord("F", "ca"),
      // The Super key is the desktop's.
      chord("R", "cw"),
      chord("F5", "w"),
      // Developer tools and zoom: the window has neither.
      chord("F12"),
      chord("I", "cs"),
      chord("J", "cs"),
      chord("C", "cs"),
      chord("U", "c"),
      chord("F5", "a"),
      chord("F3", "c"),
      chord(""),
  };
  // The flags are printed as 0 or 1 because the key alone does not tell the cases apart.
  for (const auto& c : cases) {
    EXPECT_EQ(browser_key_action(c), BrowserAction::None)
        << c.key << " c" << c.control << " s" << c.shift << " a" << c.alt << " w" << c.super;
  }
}
