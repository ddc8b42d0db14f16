// The URL Pattern Standard's tokenizer (https://urlpattern.spec.whatwg.org/#tokenizing):
// pattern text to a list of tokens ending with an End token.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/expected.h"

namespace zentario::url::pattern {

enum class TokenType {
  Open,           // "{"
  Close,          // "}"
  Regexp,         // "(...)"
  Name,           // ":name"
  Char,           // any other code point
  EscapedChar,    // "\x"
  OtherModifier,  // "?" or "+"
  Asterisk,       // "*"
  End,
  InvalidChar,  // lenient mode only: what strict mode rejects
};

// Strict fails on the first bad construct; lenient turns it into InvalidChar
// tokens (the constructor-string parser uses lenient).
enum class TokenizePolicy { Strict, Lenient };

struct Token {
  TokenType type = TokenType::InvalidChar;
  std::size_t index = 0;  // byte offset of the token in the input
  std::string value;
};

// `input` must be valid UTF-8.
Expected<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy);

}  // namespace zentario::url::pattern
