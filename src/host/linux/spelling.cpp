#include "host/linux/spelling.h"

#include <string>
#include <vector>

#include "host/spelling_languages.h"

namespace zentario::host::linux {

namespace {

std::string variable(const char* name) {
  const char* value = g_getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

void enable_spell_checking(WebKitWebContext* context) {
  const std::vector<std::string> wanted = spelling_languages(
      {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")});
  if (wanted.empty()) return;
  std::vector<const char*> names;
  for (const auto& name : wanted) names.push_back(name.c_str());
  names.push_back(nullptr);
  // The engine loads the dictionaries that are installed (through enchant)
  // and quietly skips the others; what it reports back is what it loaded.
  webkit_web_context_set_spell_checking_languages(context, names.data());
  const gchar* const* loaded = webkit_web_context_get_spell_checking_languages(context);
  const bool any = loaded != nullptr && loaded[0] != nullptr;
  webkit_web_context_set_spell_checking_enabled(context, any ? TRUE : FALSE);
}

}  // namespace zentario::host::linux
