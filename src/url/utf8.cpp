/*
 * Validates, repairs and converts UTF-8, with sequence_at as the single step that judges the bytes
 * at one position. valid_utf8_prefix walks sequences until the first invalid one.
 * append_utf8_lossy alternates between copying such valid runs and writing one U+FFFD for each
 * maximal invalid subpart, using sequence_at's negative result as the count of bytes to skip.
 * decode_utf8 refuses invalid input outright and assembles code points. append_utf8 goes the other
 * way, and utf8_decode_lossy is the public wrapper over the lossy path.
 */
#include "url/utf8.h"

#include "url/url.h"

namespace zentario::url::detail {
namespace {

// Length of the valid sequence that starts at `i`, or, when the bytes there are
// not a valid sequence, minus the length of the maximal invalid subpart (the
// bytes that the Encoding Standard's decoder consumes before it emits U+FFFD).
int sequence_at(std::string_view s, std::size_t i) {
  // Precondition: i < s.size(). Every caller checks this before calling.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  int needed = 0;
  // Allowed range of the first continuation byte. It is narrowed below for E0 and F0 (overlong
  // forms), ED (surrogates) and F4 (above U+10FFFF), then reset to 80..BF for the later bytes.
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    needed = 2;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    needed = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    // Bytes 80..C1 and F5..FF never start a sequence, so the invalid subpart is that one byte.
    return -1;
  }
  for (int k = 1; k <= needed; ++k) {
    // Truncated at the end of the input: "E2 82" with nothing after it returns -2, so both bytes
    // become a single U+FFFD.
    if (i + static_cast<std::size_t>(k) >= s.size()) return -k;
    const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    // A bad continuation byte is not consumed. For "E0 80", 80 is below A0, so -1 comes back; the
    // 80 is then judged on its own as a lead byte and yields a second U+FFFD.
    if (b < lower || b > upper) return -k;
    lower = 0x80;
    upper = 0xBF;
  }
  return needed + 1;
}

}  // namespace

std::size_t valid_utf8_prefix(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Fast path over ASCII.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const int n = sequence_at(bytes, i);
    // Bytes [0, i) are valid, and i is where the first invalid sequence starts.
    if (n < 0) return i;
    i += static_cast<std::size_t>(n);
  }
  return i;
}

void append_utf8_lossy(std::string& out, std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Scans the rest of the input from i.
    const std::size_t valid = valid_utf8_prefix(bytes.substr(i));
    out.append(bytes.substr(i, valid));
    i += valid;
    // The input ended on valid bytes, so there is nothing left to replace.
    if (i >= bytes.size()) break;
    // n is always negative here, because the prefix stopped before the end. -n is at least 1, so
    // the loop always advances.
    const int n = sequence_at(bytes, i);
    // The three bytes are U+FFFD in UTF-8.
    out.append("\xEF\xBF\xBD");
    i += static_cast<std::size_t>(-n);
  }
}

bool decode_utf8(std::string_view bytes, std::u32string& out) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const int n = sequence_at(bytes, i);
    // out keeps the code points appended before the failure, and it is appended to, never cleared.
    if (n < 0) return false;
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    char32_t cp = 0;
    // The lead byte keeps only its payload bits, and each continuation byte adds six. For example,
    // "C3 A9" gives (0x03 << 6) | 0x29 = 0xE9.
    switch (n) {
      case 1:
        cp = b0;
        break;
      case 2:
        cp = b0 & 0x1Fu;
        break;
      case 3:
        cp = b0 & 0x0Fu;
        break;
      default:
        cp = b0 & 0x07u;
        break;
    }
    for (int k = 1; k < n; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0x3Fu);
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(n);
  }
  return true;
}

// The length is chosen by the value's size. For example, 0xE9 is below 0x800 and becomes "C3 A9".
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace zentario::url::detail

namespace zentario::url {

std::string utf8_decode_lossy(std::string_view bytes) {
  std::string out;
  // This is only a starting size: each invalid byte can grow into three output bytes.
  out.reserve(bytes.size());
  detail::append_utf8_lossy(out, bytes);
  return out;
}

}  // namespace zentario::url
