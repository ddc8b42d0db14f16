/*
 * Checks in a single left-to-right pass that a regular expression stays within JavaScript's
 * Unicode-mode syntax before PCRE2 sees it. Checker walks the text with one cursor, i_. run
 * dispatches on each character and hands escapes, group openings and quantifiers to helpers; each
 * helper either moves i_ past what it accepts or records error_ through fail and returns false.
 * Between steps, run carries only two flags: whether the cursor is inside a character class, and
 * whether the last item can take a quantifier.
 */
#include "url/pattern_regexp_syntax.h"

#include <string>

namespace zentario::url::pattern {
namespace {

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// A syntax character may be escaped anywhere to stand for itself, for example "\." or "\/".
bool is_syntax_character(char c) {
  return std::string_view("^$\\.*+?()[]{}|/").find(c) != std::string_view::npos;
}

// The message quotes the whole expression, so an offset can be located in it.
Error syntax_error(std::string_view regexp, std::size_t at, std::string_view what) {
  return make_error("invalid regular expression '" + std::string(regexp) + "' at offset " +
                    std::to_string(at) + ": " + std::string(what));
}

class Checker {
 public:
  explicit Checker(std::string_view regexp) : s_(regexp) {}

  Expected<void> run() {
    bool in_class = false;
    bool after_atom = false;  // a quantifier may follow
    while (i_ < s_.size()) {
      const char c = s_[i_];
      // Escapes are handled before the class check because a backslash still escapes inside a
      // class: in "[\]]" the escaped ']' does not close the class.
      if (c == '\\') {
        if (!escape(in_class)) return error_;
        after_atom = true;
        continue;
      }
      // Inside a class only ']' matters. after_atom becomes true only when the class closes, so
      // "[ab]*" is accepted.
      if (in_class) {
        if (c == ']') in_class = false;
        ++i_;
        after_atom = !in_class;
        continue;
      }
      switch (c) {
        case '[':
          in_class = true;
          ++i_;
          // Skipping '^' lets "[^]" be recognised as well. In both "[]" and "[^]", that ']' closes
          // the class at once, and the class counts as an atom.
          if (i_ < s_.size() && s_[i_] == '^') ++i_;
          if (i_ < s_.size() && s_[i_] == ']')
            ++i_;  // "[]" or "[^]"
          else
            continue;
          in_class = false;
          after_atom = true;
          continue;
        case '(':
          if (!group_open()) return error_;
          after_atom = false;
          continue;
        // Only ')' leaves something that can be repeated. After '|' or '^' a quantifier is
        // "nothing to repeat", for example in "a|*" or "^*".
        case ')':
        case '|':
        case '^':
          ++i_;
          after_atom = c == ')';
          continue;
        case '*':
        case '+':
        case '?':
        case '{':
          if (!quantifier(after_atom)) return error_;
          after_atom = false;
          continue;
        // A '}' that legitimately ends a quantifier has already been consumed by quantifier(), so
        // a bracket that reaches this point stands alone.
        case ']':
        case '}':
          return syntax_error(s_, i_, "lone bracket");
        default:
          ++i_;
          after_atom = true;
      }
    }
    return {};
  }

 private:
  bool fail(std::string_view what) {
    // The offset is wherever i_ stands at that moment. For escapes, that is already past the
    // escape letter.
    error_ = syntax_error(s_, i_, what);
    return false;
  }

  // "\x" at i_; moves past it.
  bool escape(bool in_class) {
    if (i_ + 1 >= s_.size()) return fail("trailing backslash");
    const char e = s_[i_ + 1];
    // The backslash and the letter are consumed first; each branch below consumes only the
    // characters that follow the letter.
    i_ += 2;
    if (is_syntax_character(e) ||
        std::string_view("dDwWsSfnrtv").find(e) != std::string_view::npos) {
      return true;
    }
    if (e == '-' && in_class) return true;
    if ((e == 'b' || e == 'B')) return true;  // word boundary, or backspace in a class
    // "\0" is allowed only when no digit follows it; "\01" would be a legacy octal escape.
    if (e == '0') return i_ >= s_.size() || !is_digit(s_[i_]) ? true : fail("octal escape");
    // Outside a class, "\1" or "\12" is a backreference, and all of its digits are taken. Inside a
    // class, a digit escape falls through to the final rejection.
    if (is_digit(e) && !in_class) {
      while (i_ < s_.size() && is_digit(s_[i_])) ++i_;
      return true;
    }
    if (e == 'c') {
      if (i_ < s_.size() && is_letter(s_[i_])) {
        ++i_;
        return true;
      }
      return fail("invalid control escape");
    }
    // Exactly two hex digits must follow, as in "\x41".
    if (e == 'x') {
      if (i_ + 2 <= s_.size() && is_hex(s_[i_]) && is_hex(s_[i_ + 1])) {
        i_ += 2;
        return true;
      }
      return fail("invalid \\x escape");
    }
    if (e == 'u') {
      if (i_ < s_.size() && s_[i_] == '{') {
        std::size_t j = i_ + 1;
        while (j < s_.size() && is_hex(s_[j])) ++j;
        if (j > i_ + 1 && j < s_.size() && s_[j] == '}') {
          i_ = j + 1;
          return true;
        }
        return fail("invalid \\u{} escape");
      }
      for (int k = 0; k < 4; ++k) {
        if (i_ + static_cast<std::size_t>(k) >= s_.size() ||
            !is_hex(s_[i_ + static_cast<std::size_t>(k)])) {
          return fail("invalid \\u escape");
        }
      }
      i_ += 4;
      return true;
    }
    // A property escape needs a non-empty name in braces. Whether that name exists is decided by
    // PCRE2 when it compiles the expression.
    if (e == 'p' || e == 'P') {
      if (i_ < s_.size() && s_[i_] == '{') {
        const std::size_t close = s_.find('}', i_);
        if (close != std::string_view::npos && close > i_ + 1) {
          i_ = close + 1;
          return true;
        }
      }
      return fail("invalid property escape");
    }
    if (e == 'k' && !in_class) {
      if (i_ < s_.size() && s_[i_] == '<') {
        const std::size_t close = s_.find('>', i_);
        if (close != std::string_view::npos && close > i_ + 1) {
          i_ = close + 1;
          return true;
        }
      }
      return fail("invalid named reference");
    }
    return fail("escape not allowed in JavaScript's Unicode mode");
  }

  // "(" at i_: plain, "(?:", lookarounds and named groups only.
  bool group_open() {
    // "(*" would begin a PCRE2 verb such as "(*SKIP)". A '(' with no '?' after it is a plain
    // capturing group.
    ++i_;
    if (i_ < s_.size() && s_[i_] == '*') return fail("backtracking verbs are not JavaScript");
    if (i_ >= s_.size() || s_[i_] != '?') return true;
    ++i_;
    if (i_ < s_.size() && (s_[i_] == ':' || s_[i_] == '=' || s_[i_] == '!')) {
      ++i_;
      return true;
    }
    // "(?<=" and "(?<!" are lookbehinds. Otherwise "(?<name>" needs at least one character before
    // '>', so "(?<>" fails.
    if (i_ < s_.size() && s_[i_] == '<') {
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '=' || s_[i_] == '!')) {
        ++i_;
        return true;
      }
      const std::size_t close = s_.find('>', i_);
      if (close != std::string_view::npos && close > i_) {
        i_ = close + 1;
        return true;
      }
    }
    return fail("group kind not allowed in JavaScript");
  }

  // A quantifier at i_, with its lazy "?"; never possessive ("+").
  bool quantifier(bool after_atom) {
    // after_atom is false at the start and after '(', '|', '^' or another quantifier, so "a**"
    // fails here.
    if (!after_atom) return fail("nothing to repeat");
    // A brace quantifier needs digits, then optionally a comma and more digits, then '}': "{2}"
    // and "{2,}" pass, while "{,3}" fails as a lone brace.
    if (s_[i_] == '{') {
      std::size_t j = i_ + 1;
      const std::size_t min_start = j;
      while (j < s_.size() && is_digit(s_[j])) ++j;
      if (j == min_start) return fail("lone brace");
      if (j < s_.size() && s_[j] == ',') {
        ++j;
        while (j < s_.size() && is_digit(s_[j])) ++j;
      }
      if (j >= s_.size() || s_[j] != '}') return fail("lone brace");
      i_ = j + 1;
    } else {
      ++i_;
    }
    if (i_ < s_.size() && s_[i_] == '?') ++i_;
    // After one optional lazy '?', a '+' is rejected, for example in "a++".
    if (i_ < s_.size() && s_[i_] == '+') return fail("possessive quantifiers are not JavaScript");
    return true;
  }

  std::string_view s_;
  std::size_t i_ = 0;
  Error error_;
};

}  // namespace

Expected<void> check_javascript_regexp_syntax(std::string_view regexp) {
  return Checker(regexp).run();
}

}  // namespace zentario::url::pattern
