/*
 * Cleans text for the log one UTF-8 sequence at a time. printable_sequence accepts a sequence only
 * when it is well formed and is not a control, direction or line-separator character.
 * clean_log_text writes '?' for each byte it rejects and stops at 300 bytes.
 */
#include "base/log.h"

#include <cstdio>

namespace zentario {
namespace {

constexpr std::size_t kLongestText = 300;

// The length of the well-formed UTF-8 sequence at the start of `text` whose
// character may be shown, or 0.
std::size_t printable_sequence(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // Printable ASCII takes one byte; C0 controls and DEL fall into no lead-byte range and give 0.
  if (lead >= 0x20 && lead < 0x7f) return 1;
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
    code = lead & 0x1fu;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    code = lead & 0x0fu;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xc0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i) & 0x3fu);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, values past U+10FFFF and surrogates are rejected: E0 80 80 decodes to 0, which
  // is below 0x800.
  if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  // A code below 0xa0 that reaches this point came from two bytes, so it is one of 0x80 to 0x9f.
  const bool control = code < 0xa0;                             // C1
  const bool direction = (code >= 0x202a && code <= 0x202e) ||  // embeddings, overrides
                         (code >= 0x2066 && code <= 0x2069) ||  // isolates
                         code == 0x200e || code == 0x200f || code == 0x061c;  // marks
  const bool separator = code == 0x2028 || code == 0x2029;
  return control || direction || separator ? 0 : length;
}

}  // namespace

std::string clean_log_text(std::string_view text) {
  std::string clean;
  clean.reserve(text.size() < kLongestText ? text.size() : kLongestText);
  std::size_t at = 0;
  while (at < text.size() && clean.size() < kLongestText) {
    const std::size_t length = printable_sequence(text.substr(at));
    // A sequence that would pass 300 bytes becomes '?': a three-byte character starting when 299
    // bytes are kept gives '?', and the loop then stops at 300.
    if (length == 0 || clean.size() + length > kLongestText) {
      clean += '?';
      ++at;
      continue;
    }
    clean.append(text.substr(at, length));
    at += length;
  }
  return clean;
}

void log_line(std::string_view text) noexcept {
  try {
    const std::string line = "zentario: " + clean_log_text(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
  } catch (...) {
    // Out of memory: the line is lost, the program goes on.
    std::fputs("zentario: (a diagnostic line was lost)\n", stderr);
  }
}

}  // namespace zentario
