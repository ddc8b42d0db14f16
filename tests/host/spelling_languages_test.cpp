#include "host/spelling_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zentario::host::kMaxSpellingLanguages;
using zentario::host::LocaleVariables;
using zentario::host::spelling_languages;

TEST(SpellingLanguages, FollowTheLocaleInGettextsOrder) {
  struct Case {
    LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {{"", "", "", "en_US.UTF-8"}, {"en_US", "en"}},
      {{"", "", "", "de_AT.UTF-8@euro"}, {"de_AT", "de"}},
      // LANGUAGE first, then the locale of messages.
      {{"fr_CA:fr:en", "", "", "de_DE.UTF-8"}, {"fr_CA", "fr", "en", "de_DE", "de"}},
      // LC_ALL wins over LC_MESSAGES, which wins over LANG.
      {{"", "pt_BR.UTF-8", "es_ES.UTF-8", "en_GB.UTF-8"}, {"pt_BR", "pt"}},
      {{"", "", "es_ES.UTF-8", "en_GB.UTF-8"}, {"es_ES", "es"}},
      // A C locale: gettext ignores LANGUAGE, and there is no language.
      {{"de", "", "", "C.UTF-8"}, {}},
      {{"de", "", "", "POSIX"}, {}},
      {{"de", "", "", ""}, {}},
      {{"", "C", "", "en_US.UTF-8"}, {}},
      // Repeats go; entries that are no language name are skipped.
      {{"en_US:en::../../x:en_US.ISO-8859-1", "", "", "en_US.UTF-8"}, {"en_US", "en"}},
      {{"sr_RS@latin:x_y:abcd_EF:de_toolong", "", "", "sr_RS.UTF-8"}, {"sr_RS", "sr"}},
      {{"", "", "", "es_419.UTF-8"}, {"es_419", "es"}},
      {{"", "", "", "ast_ES.UTF-8"}, {"ast_ES", "ast"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spelling_languages(c.variables), c.expected)
        << "LANGUAGE=" << c.variables.language << " LC_ALL=" << c.variables.lc_all
        << " LC_MESSAGES=" << c.variables.lc_messages << " LANG=" << c.variables.lang;
  }
}

TEST(SpellingLanguages, ALongListIsCut) {
  std::string language;
  for (char a = 'a'; a <= 'z'; ++a) language += std::string(2, a) + ":";
  const auto languages = spelling_languages({language, "", "", "en_US.UTF-8"});
  EXPECT_EQ(languages.size(), kMaxSpellingLanguages);
  EXPECT_EQ(languages.front(), "aa");
}
