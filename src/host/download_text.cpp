/*
 * Builds the download texts the window shows from names it cannot vouch for. A hand-written UTF-8
 * decoder feeds both safe_download_name, which drops or replaces characters before trimming and
 * shortening, and quoted, which marks invalid bytes and wraps the text in curly quotes for
 * replace_question. download_progress_title turns running downloads into the window title. No
 * function here keeps state.
 */
#include "host/download_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zentario::host {
namespace {

// Leaves room for a suffix the file system or the dialog may add (" (1)").
constexpr std::size_t kMaxNameBytes = 200;
// A longer tail after the last dot is no extension worth keeping.
constexpr std::size_t kMaxExtensionBytes = 16;

// The code point at text[at] and its length; length 0 for invalid UTF-8
// (overlong forms, surrogates and values past U+10FFFF included).
std::pair<char32_t, std::size_t> decode(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // An ASCII byte is its own code point.
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  // The lead byte's high bits give the length: 110xxxxx means two bytes, 1110xxxx three, 11110xxx
  // four. Its remaining bits start the value. A continuation byte or 0xf8 and above as a lead
  // falls to the else branch.
  if ((lead & 0xe0) == 0xc0) {
    length = 2;
    value = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3;
    value = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4;
    value = lead & 0x07;
  } else {
    return {0, 0};
  }
  // A sequence cut off by the end of the text is invalid, so nothing is read past the end.
  if (at + length > text.size()) return {0, 0};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xc0) != 0x80) return {0, 0};
    // Each continuation byte adds six bits. For example, 0xc3 0xa9 starts at 0x03, then (0x03 <<
    // 6) | 0x29 gives 0xe9.
    value = (value << 6) | (next & 0x3f);
  }
  // Indexed by length. An overlong form such as 0xc0 0x80 decodes to 0, which is below 0x80, and
  // is rejected.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
    return {0, 0};
  return {value, length};
}

// Invisible characters that reorder what follows them: a right-to-left
// override inside "reportU+202Etxt.exe" makes it read as "reportexe.txt".
bool is_direction_control(char32_t c) {
  return c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

// C0 controls, DEL and C1 controls.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7f && c <= 0x9f); }

// The length of text cut to at most `limit` bytes at a character boundary.
std::size_t boundary_at_most(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return cut;
}

std::string shorten(const std::string& name) {
  if (name.size() <= kMaxNameBytes) return name;
  // `dot > 0` keeps a leading dot from counting as an extension. The extension, dot included, may
  // be at most 16 bytes.
  const auto dot = name.rfind('.');
  std::string_view extension;
  if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxExtensionBytes)
    extension = std::string_view(name).substr(dot);
  const std::string_view stem = std::string_view(name).substr(0, name.size() - extension.size());
  // For example, a 250-byte name ending in ".pdf" keeps its 4-byte extension and a stem cut to at
  // most 196 bytes, 200 in all.
  std::string shortened(stem.substr(0, boundary_at_most(stem, kMaxNameBytes - extension.size())));
  shortened += extension;
  return shortened;
}

// Text from the file system as a dialog may show it: valid UTF-8 without
// control or direction-changing characters, in curly quotes.
std::string quoted(std::string_view text) {
  std::string shown = "\u201c";
  for (std::size_t at = 0; at < text.size();) {
    const auto [code, length] = decode(text, at);
    if (length == 0) {
      // Each invalid byte gets its own U+FFFD. Stray continuation bytes also fail as leads, so a
      // broken three-byte run shows three of them.
      shown += "\ufffd";
      ++at;
      continue;
    }
    // Control and direction characters are dropped without a mark, unlike invalid bytes.
    if (!is_control(code) && !is_direction_control(code)) shown.append(text.substr(at, length));
    at += length;
  }
  return shown + "\u201d";
}

}  // namespace

ReplaceQuestion replace_question(ExistingEntry entry, std::string_view name,
                                 std::string_view folder, std::string_view link_target) {
  const std::string in_folder = " in " + quoted(folder);
  switch (entry) {
    case ExistingEntry::File:
      return {"A file named " + quoted(name) + " already exists. Replace it?",
              "It is" + in_folder + "; the download takes its place.", true};
    case ExistingEntry::Link:
      return {
          quoted(name) + in_folder + " is a link to " + quoted(link_target) + ". Replace the link?",
          "The download takes the link's place; the file it points to stays as it is.", true};
    case ExistingEntry::DanglingLink:
      return {quoted(name) + in_folder + " is a link to " + quoted(link_target) +
                  ", which does not exist. Replace the link?",
              "The download takes the link's place; nothing is made where it points.", true};
    case ExistingEntry::Folder:
      return {quoted(name) + in_folder + " is a folder.", "Choose another name for the download.",
              false};
    case ExistingEntry::Other:
      break;
  }
  // Reached for Other, and for any value outside the enumerators.
  return {quoted(name) + in_folder + " is not a regular file.",
          "Choose another name for the download.", false};
}

std::string safe_download_name(std::string_view suggested) {
  std::string name;
  for (std::size_t at = 0; at < suggested.size();) {
    const auto [code, length] = decode(suggested, at);
    if (length == 0) {
      // Invalid bytes are dropped here rather than marked as in quoted.
      ++at;
      continue;
    }
    // For example, "../etc/x" becomes ".._etc_x", and the leading-dot trim below then leaves
    // "_etc_x".
    if (code == '/' || code == '\\') {
      name += '_';
    } else if (!is_control(code) && !is_direction_control(code)) {
      name.append(suggested.substr(at, length));
    }
    at += length;
  }
  // Leading dots and spaces go together, so " .. .bashrc" becomes "bashrc". A name of only dots
  // and spaces gives the fallback.
  const auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) return std::string(kFallbackDownloadName);
  name.erase(0, first);
  // The first character is now neither dot nor space, so find_last_not_of cannot miss. Trailing
  // dots stay.
  name.erase(name.find_last_not_of(' ') + 1);
  return shorten(name);
}

std::string download_progress_title(std::string_view base_title,
                                    const std::vector<DownloadProgress>& running) {
  std::string title(base_title);
  if (running.empty()) return title;
  // A single download is named; several are only counted.
  std::string what =
      running.size() == 1 ? running.front().name : std::to_string(running.size()) + " files";
  double sum = 0;
  bool known = true;
  for (const auto& download : running) {
    // One download of unknown size drops the percentage for all of them.
    if (!download.fraction) {
      known = false;
      break;
    }
    sum += *download.fraction;
  }
  // With an empty base title the result is "Downloading x — 42%" with no parentheses. The closing
  // one is added only when it was opened.
  title += title.empty() ? "Downloading " : " (Downloading ";
  title += what;
  if (known) {
    const double share = sum / static_cast<double>(running.size());
    // The mean fraction is clamped to 0..1 and floored. For example, 0.5 and 0.35 average 0.425,
    // which gives 42%.
    const int percent = static_cast<int>(std::floor(std::clamp(share, 0.0, 1.0) * 100));
    title += " \u2014 " + std::to_string(percent) + "%";
  }
  if (!base_title.empty()) title += ')';
  return title;
}

}  // namespace zentario::host
