/*
 * Parses accelerator text into an Accelerator. The text is split on '+', every token but the last
 * must be a known modifier, and key_name turns the last token into the spelling the struct keeps.
 * Errors quote the whole text and the offending token.
 */
#include "shell/accelerator.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace zentario::shell {
namespace {

// ASCII lower-casing through unsigned char, since std::tolower of a negative char is undefined.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Named keys, in the spelling the accelerator keeps.
constexpr std::array<std::string_view, 24> kNamedKeys = {
    "Space", "Tab",    "Enter",    "Backspace", "Delete", "Insert",    "Escape",    "Home",
    "End",   "PageUp", "PageDown", "Up",        "Down",   "Left",      "Right",     "Plus",
    "Minus", "Equal",  "Comma",    "Period",    "Slash",  "Backquote", "Semicolon", "Quote",
};

// A single letter or digit becomes upper case ("k" gives "K"). F1 to F24 are accepted in any case,
// and esc and return are aliases. Anything else is matched case-insensitively against kNamedKeys
// and returned in the table's spelling.
Expected<std::string> key_name(std::string_view token) {
  if (token.size() == 1 && std::isalnum(static_cast<unsigned char>(token[0]))) {
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(token[0]))));
  }
  const std::string wanted = lower(token);
  // The length of 2 or 3, with only digits after 'f', keeps stoi from throwing. "f0" and "f25"
  // fail the range check, match no named key and end as unknown keys.
  if (wanted.size() >= 2 && wanted.size() <= 3 && wanted[0] == 'f' &&
      std::all_of(wanted.begin() + 1, wanted.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(wanted.substr(1));
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
  }
  if (wanted == "esc") return std::string("Escape");
  if (wanted == "return") return std::string("Enter");
  for (std::string_view named : kNamedKeys) {
    if (lower(named) == wanted) return std::string(named);
  }
  return make_error("unknown key `" + std::string(token) + "`");
}

}  // namespace

Expected<Accelerator> parse_accelerator(std::string_view text) {
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  // The `<=` lets a trailing '+' give an empty last token. "Ctrl+" yields {"Ctrl", ""} and is
  // refused as having no key, while "Ctrl++" takes the branch below and yields {"Ctrl", "+"}.
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    if (plus == std::string_view::npos) plus = text.size();
    // A lone "+" as the last token is the key itself ("Ctrl++").
    if (plus == start && plus < text.size() && plus + 1 == text.size()) {
      tokens.push_back(text.substr(plus, 1));
      break;
    }
    tokens.push_back(text.substr(start, plus - start));
    start = plus + 1;
  }
  if (tokens.empty() || tokens.back().empty()) {
    return make_error("invalid accelerator `" + std::string(text) + "`: no key");
  }
  Accelerator accelerator;
  // A repeated modifier only sets its flag again, so "Ctrl+Control+K" equals "Ctrl+K".
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string modifier = lower(tokens[i]);
    if (modifier == "cmdorctrl" || modifier == "commandorcontrol" || modifier == "ctrl" ||
        modifier == "control") {
      accelerator.control = true;
    } else if (modifier == "shift") {
      accelerator.shift = true;
    } else if (modifier == "alt" || modifier == "option") {
      accelerator.alt = true;
    } else if (modifier == "super" || modifier == "meta" || modifier == "cmd" ||
               modifier == "command") {
      accelerator.super = true;
    } else {
      return make_error("invalid accelerator `" + std::string(text) + "`: unknown modifier `" +
                        std::string(tokens[i]) + "`");
    }
  }
  // A lone "+" is mapped to "Plus" before key_name, which would otherwise refuse it as neither
  // alphanumeric nor named.
  const std::string_view key = tokens.back() == "+" ? std::string_view("Plus") : tokens.back();
  auto name = key_name(key);
  if (!name) return make_error("invalid accelerator `" + std::string(text) + "`: " + name.error());
  accelerator.key = *name;
  return accelerator;
}

}  // namespace zentario::shell
