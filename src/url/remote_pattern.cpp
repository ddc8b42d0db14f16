/*
 * Turns a textual remote pattern into a compiled URL pattern and tests addresses against it.
 * Compilation decodes the text as UTF-8 and parses it as a constructor string, and it requires a
 * protocol. Before compiling, it fills an absent or empty search and hash, and an absent, empty or
 * "/" pathname, with the wildcard "*". Every error message carries the decoded text. Matching
 * treats a failed test the same as no match.
 */
#include "url/remote_pattern.h"

#include "url/constructor_string_parser.h"
#include "url/url.h"

namespace zentario::url {

Expected<UrlPattern> compile_remote_pattern(std::string_view pattern_text) {
  const std::string text = utf8_decode_lossy(pattern_text);
  auto parsed = pattern::parse_constructor_string(text);
  if (!parsed) return make_error("remote pattern '" + text + "': " + parsed.error());
  UrlPatternInit init = std::move(parsed.value());
  if (!init.protocol) {
    return make_error("remote pattern '" + text + "': a remote pattern needs a protocol");
  }
  const std::string any(1, '*');
  if (!init.search || init.search->empty()) init.search = any;
  if (!init.hash || init.hash->empty()) init.hash = any;
  if (!init.pathname || init.pathname->empty() || *init.pathname == "/") init.pathname = any;
  auto compiled = UrlPattern::compile(init);
  if (!compiled) return make_error("remote pattern '" + text + "': " + compiled.error());
  return compiled;
}

bool remote_pattern_matches(const UrlPattern& pattern, std::string_view address) {
  const auto matched = pattern.test(UrlPatternInput(address));
  return matched.ok() && matched.value();
}

bool remote_pattern_matches(const UrlPattern& pattern, const Url& address) {
  const auto matched = pattern.test(address);
  return matched.ok() && matched.value();
}

}  // namespace zentario::url
