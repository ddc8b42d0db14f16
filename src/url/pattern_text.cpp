/*
 * Decodes UTF-8 code points and decides which code points may appear in group names. Decoding
 * assumes valid UTF-8 and guards only against reading past the end of the text. For non-ASCII name
 * characters, PCRE2's ID_Start and ID_Continue properties are consulted through two expressions
 * that are compiled once, on first use.
 */
#include "url/pattern_text.h"

#include "url/pattern_regex.h"

namespace zentario::url::pattern {

char32_t code_point_at(std::string_view text, std::size_t pos, std::size_t& next) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 1;
  char32_t cp = lead;
  // The lead byte sets the length and keeps its payload bits. For "é", encoded as C3 A9, the
  // length is 2 and cp starts as 0x03; the loop then gives (0x03 << 6) | 0x29 = 0xE9.
  if (lead >= 0xF0) {
    length = 4;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    cp = lead & 0x1F;
  }
  // A sequence cut short by the end of the text is decoded from the bytes that are there, and next
  // lands on text.size().
  if (pos + length > text.size()) length = text.size() - pos;  // never read past the end
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(pos + i) & 0x3F);
  next = pos + length;
  return cp;
}

char32_t last_code_point(std::string_view text) {
  // Steps back over continuation bytes (10xxxxxx) to the lead byte; on empty text the subtraction
  // would wrap around, hence the non-empty precondition.
  std::size_t start = text.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  std::size_t next = 0;
  return code_point_at(text, start, next);
}

namespace {

// Unicode identifier properties come from PCRE2's own tables, so the same
// answer is given on every platform without another Unicode library.
bool has_property(const PatternRegex& regex, char32_t cp) {
  std::string text;
  // Re-encodes cp as UTF-8 so it can be tested as a subject. Callers pass only non-ASCII values,
  // so there is no one-byte case, and every length ends with the same last byte.
  if (cp < 0x800) {
    text += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    text += static_cast<char>(0xE0 | (cp >> 12));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (cp >> 18));
    text += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  text += static_cast<char>(0x80 | (cp & 0x3F));
  // A match error is treated the same as not having the property.
  const auto matched = regex.test(text);
  return matched.ok() && matched.value();
}

const PatternRegex& id_start() {
  // The anchors make the single encoded code point the whole match; the static local is compiled
  // on first use only.
  static const PatternRegex regex = PatternRegex::compile("^\\p{ID_Start}$", false).value();
  return regex;
}

const PatternRegex& id_continue() {
  static const PatternRegex regex = PatternRegex::compile("^\\p{ID_Continue}$", false).value();
  return regex;
}

}  // namespace

bool is_valid_name_code_point(char32_t cp, bool first) {
  if (cp == '$' || cp == '_') return true;
  if (cp < 0x80) {
    const bool letter = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    return first ? letter : letter || (cp >= '0' && cp <= '9');
  }
  // ZWNJ and ZWJ are allowed only after the first code point.
  if (!first && (cp == 0x200C || cp == 0x200D)) return true;
  // Surrogates and values beyond U+10FFFF are rejected before they are encoded.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return has_property(first ? id_start() : id_continue(), cp);
}

}  // namespace zentario::url::pattern
