/*
 * Checks that preferred_languages turns GLib locale names into language tags: the codeset and any
 * @modifier are dropped, the underscore becomes a hyphen, C and POSIX are left out, and repeats
 * are dropped in first-seen order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/linux/engine_context.h"

using zentario::host::linux::preferred_languages;

TEST(PreferredLanguages, FromGLibLocaleNames) {
  struct Case {
    std::vector<const char*> names;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // What GLib gives for LANGUAGE=de_AT:fr with LANG=de_AT.UTF-8.
      {{"de_AT.UTF-8", "de_AT", "de.UTF-8", "de", "fr", "C"}, {"de-AT", "de", "fr"}},
      {{"sr_RS.UTF-8@latin", "sr_RS@latin", "sr@latin", "sr_RS", "sr", "C"}, {"sr-RS", "sr"}},
      {{"C"}, {}},
      {{"POSIX", "C"}, {}},
      {{"en_US.ISO-8859-1", "en_US", "en.ISO-8859-1", "en", "C"}, {"en-US", "en"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> names = c.names;
    // preferred_languages takes a null-terminated array, so the terminator is added to each copy.
    names.push_back(nullptr);
    EXPECT_EQ(preferred_languages(names.data()), c.expected)
        << (c.names.empty() ? "(none)" : c.names.front());
  }
}
