// Which spelling dictionaries the window asks for: the languages of the
// user's locale, most preferred first.
#pragma once

#include <string>
#include <vector>

namespace zentario::host {

// The environment variables that name the user's languages, as read (empty
// when unset).
struct LocaleVariables {
  std::string language;  // LANGUAGE: a colon-separated list
  std::string lc_all;
  std::string lc_messages;
  std::string lang;
};

// Dictionary names in the form spell checkers use ("de_AT"), each region
// followed by its bare language ("de_AT", "de"), without repeats. The order
// is gettext's: LANGUAGE's entries first, then the locale of messages (the
// first of LC_ALL, LC_MESSAGES and LANG that is set). LANGUAGE counts only
// when that locale is not "C" or "POSIX", as gettext ignores it then too.
// Encodings and modifiers are dropped ("de_AT.UTF-8@euro" is "de_AT");
// entries that are no language name are skipped. At most kMaxSpellingLanguages.
std::vector<std::string> spelling_languages(const LocaleVariables& variables);

inline constexpr std::size_t kMaxSpellingLanguages = 16;

}  // namespace zentario::host
