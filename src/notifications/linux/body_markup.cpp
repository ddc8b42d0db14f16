/*
 * Builds a new string byte by byte: the five markup characters become entity references,
 * disallowed control bytes become U+FFFD, and everything else is copied.
 */
#include "notifications/linux/body_markup.h"

namespace zentario::notifications::linux_desktop {

std::string escape_body_markup(std::string_view text) {
  std::string out;
  // The input size is the least the output can take, since replacements only lengthen it.
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += c;
        break;
      default:
        // Bytes from 0x80 up, which make up UTF-8 multibyte characters, are not below 0x20 and
        // pass through unchanged.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace zentario::notifications::linux_desktop
