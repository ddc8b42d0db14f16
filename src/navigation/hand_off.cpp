/*
 * Keeps the one list of schemes that may leave the window, tests schemes against it, renders it as
 * JSON for the page script, and turns an address into hand-off text.
 */
#include "navigation/hand_off.h"

namespace zentario::navigation {
namespace {

bool needs_encoding(unsigned char byte) { return byte == '"' || byte <= 0x20 || byte == 0x7f; }

}  // namespace

bool is_hand_off_scheme(std::string_view scheme) {
  for (const auto s : kHandOffSchemes) {
    if (scheme == s) return true;
  }
  return false;
}

std::string hand_off_schemes_json() {
  std::string json = "[";
  for (const auto scheme : kHandOffSchemes) {
    if (json.size() > 1) json += ',';
    json += '"';
    json += scheme;
    // Each scheme gets the colon of a page's protocol string, so "mailto" becomes "mailto:".
    json += ":\"";
  }
  return json + "]";
}

std::string hand_off_text(const url::Url& address) {
  if (!is_hand_off_scheme(address.scheme())) return {};
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string text;
  text.reserve(address.href().size());
  for (const char ch : address.href()) {
    const auto byte = static_cast<unsigned char>(ch);
    if (!needs_encoding(byte)) {
      text += ch;
      continue;
    }
    text += '%';
    // The high nibble, then the low one: a space (0x20) becomes "%20" and a quote (0x22) becomes
    // "%22".
    text += kHex[byte >> 4];
    text += kHex[byte & 0xf];
  }
  return text;
}

}  // namespace zentario::navigation
