// Spell checking in the page's editable fields, in the languages of the
// user's locale that have a dictionary installed; off, without a word, where
// none has.
#pragma once

#include <webkit2/webkit2.h>

namespace zentario::host::linux {

void enable_spell_checking(WebKitWebContext* context);

}  // namespace zentario::host::linux
