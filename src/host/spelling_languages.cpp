/*
 * Derives dictionary names from the locale variables. The messages locale is the first set of
 * LC_ALL, LC_MESSAGES and LANG. Each LANGUAGE entry, then that locale, is normalised by
 * locale_language and added along with its bare language. add keeps the list free of repeats and
 * within the cap.
 */
#include "host/spelling_languages.h"

#include <algorithm>
#include <string_view>

namespace zentario::host {
namespace {

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "de_AT.UTF-8@euro" -> "de_AT"; empty for "C", "POSIX" and anything that is
// not a language code with an optional region.
std::string locale_language(std::string_view name) {
  // "pt_BR.UTF-8@euro" cuts to "pt_BR", then splits into language "pt" and region "BR".
  name = name.substr(0, name.find_first_of(".@"));
  const std::string_view language = name.substr(0, name.find('_'));
  if (language.size() < 2 || language.size() > 3 ||
      !std::all_of(language.begin(), language.end(), is_letter))
    return {};
  // No underscore: the whole name is the bare language.
  if (language.size() == name.size()) return std::string(name);
  const std::string_view region = name.substr(language.size() + 1);
  // Regions may hold digits, so "es_419" passes.
  const bool region_ok = region.size() >= 2 && region.size() <= 3 &&
                         std::all_of(region.begin(), region.end(),
                                     [](char c) { return is_letter(c) || (c >= '0' && c <= '9'); });
  return region_ok ? std::string(name) : std::string();
}

bool is_c_locale(std::string_view name) {
  name = name.substr(0, name.find_first_of(".@"));
  // Empty counts as C, so with all three variables unset, LANGUAGE is ignored and the result is
  // empty.
  return name.empty() || name == "C" || name == "POSIX";
}

void add(std::vector<std::string>& out, const std::string& name) {
  // Once 16 names are held, later ones are dropped, even the bare language of a region already in.
  if (name.empty() || out.size() >= kMaxSpellingLanguages) return;
  if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
}

void add_with_language(std::vector<std::string>& out, std::string_view entry) {
  const std::string name = locale_language(entry);
  add(out, name);
  // For a name without a region this repeats the name, which add drops; for a rejected entry both
  // are empty.
  add(out, name.substr(0, name.find('_')));
}

}  // namespace

std::vector<std::string> spelling_languages(const LocaleVariables& variables) {
  std::string_view messages = variables.lc_all;
  if (messages.empty()) messages = variables.lc_messages;
  if (messages.empty()) messages = variables.lang;
  std::vector<std::string> out;
  if (is_c_locale(messages)) return out;
  std::string_view list = variables.language;
  while (!list.empty()) {
    // find gives npos on the last entry, clamped to the size; empty entries between colons yield
    // empty names that add skips.
    const std::size_t end = std::min(list.find(':'), list.size());
    add_with_language(out, list.substr(0, end));
    // Also drops the colon; after the last entry, end equals the size and the list empties.
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  add_with_language(out, messages);
  return out;
}

}  // namespace zentario::host
