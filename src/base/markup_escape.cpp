/*
 * Escapes text byte by byte for markup: the five markup characters become entities, and control
 * bytes other than tab, line feed and carriage return become U+FFFD.
 */
#include "base/markup_escape.h"

namespace zentario {

void append_markup_escaped(std::string& out, std::string_view text) {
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
        // Bytes 0x80 and above pass unchanged, so UTF-8 sequences stay whole.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
}

}  // namespace zentario
