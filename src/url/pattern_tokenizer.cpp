/*
 * Turns pattern text into tokens as the URL Pattern Standard's tokenizer does. index_ marks the
 * start of the current token, and next_index_ lies just past the last code point read. run reads
 * one code point, then either emits a single-character token or hands over to name() or regexp(),
 * which read ahead from positions of their own. Each emission goes through add_token, which
 * records index_ as the token's offset and then moves index_ to the next position it is given;
 * this is the only way the loop advances. In strict mode the first error ends the run, while in
 * lenient mode it becomes an InvalidChar token and scanning goes on.
 */
#include "url/pattern_tokenizer.h"

#include "url/pattern_text.h"

namespace zentario::url::pattern {
namespace {

bool is_ascii(char32_t cp) { return cp < 0x80; }

// Positions are byte offsets; "the last code point" checks compare the offset
// after a code point with the input's length.
class Tokenizer {
 public:
  Tokenizer(std::string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  Expected<std::vector<Token>> run() {
    while (index_ < input_.size()) {
      seek_and_get_next_code_point(index_);
      if (code_point_ == '*') {
        add_token_with_default_position_and_length(TokenType::Asterisk);
      } else if (code_point_ == '+' || code_point_ == '?') {
        add_token_with_default_position_and_length(TokenType::OtherModifier);
      } else if (code_point_ == '\\') {
        // When a trailing "\" is lenient, it becomes an InvalidChar token with value "\", and
        // index_ reaches the end.
        if (next_index_ == input_.size()) {
          if (!tokenizing_error(next_index_, index_)) return error_;
          continue;
        }
        const std::size_t escaped_index = next_index_;
        get_next_code_point();
        // The token's value is the escaped code point alone, so "\:" gives ":", and index_ moves
        // past both characters.
        add_token(TokenType::EscapedChar, next_index_, escaped_index, next_index_ - escaped_index);
      } else if (code_point_ == '{') {
        add_token_with_default_position_and_length(TokenType::Open);
      } else if (code_point_ == '}') {
        add_token_with_default_position_and_length(TokenType::Close);
      } else if (code_point_ == ':') {
        if (!name()) return error_;
      } else if (code_point_ == '(') {
        if (!regexp()) return error_;
      } else {
        add_token_with_default_position_and_length(TokenType::Char);
      }
    }
    // A successful run ends with an End token that has an empty value at the input's length.
    add_token_with_default_length(TokenType::End, index_, index_);
    return std::move(tokens_);
  }

 private:
  // ":name"; false only for a strict-mode error.
  bool name() {
    std::size_t name_position = next_index_;
    const std::size_t name_start = name_position;
    while (name_position < input_.size()) {
      seek_and_get_next_code_point(name_position);
      // Only the first code point needs ID_Start, so ":1a" has an empty name and ":id1" gives
      // "id1".
      if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
      name_position = next_index_;
    }
    // With an empty name, the lenient InvalidChar token covers just the ':'.
    if (name_position <= name_start) return tokenizing_error(name_start, index_);
    add_token_with_default_length(TokenType::Name, name_position, name_start);
    return true;
  }

  // "(regexp)" with balanced, non-capturing inner groups; false only for a
  // strict-mode error.
  bool regexp() {
    // depth includes the outer '(' that opened the regexp.
    int depth = 1;
    std::size_t regexp_position = next_index_;
    const std::size_t regexp_start = regexp_position;
    bool error = false;
    while (regexp_position < input_.size()) {
      seek_and_get_next_code_point(regexp_position);
      const bool is_last = next_index_ == input_.size();
      // Non-ASCII anywhere, or '?' as the very first character, is an error; so "(?:a)" fails at
      // the top level.
      if (!is_ascii(code_point_) || (regexp_position == regexp_start && code_point_ == '?')) {
        error = true;
        break;
      }
      // The escaped character is consumed along with its backslash, so "\)" never closes the
      // group.
      if (code_point_ == '\\') {
        if (is_last) {
          error = true;
          break;
        }
        get_next_code_point();
        if (!is_ascii(code_point_)) {
          error = true;
          break;
        }
        regexp_position = next_index_;
        continue;
      }
      if (code_point_ == ')') {
        --depth;
        if (depth == 0) {
          regexp_position = next_index_;
          break;
        }
      } else if (code_point_ == '(') {
        ++depth;
        if (is_last) {
          error = true;
          break;
        }
        const std::size_t temporary_position = next_index_;
        get_next_code_point();
        if (code_point_ != '?') {
          error = true;
          break;
        }
        next_index_ = temporary_position;
      }
      regexp_position = next_index_;
    }
    if (error) return tokenizing_error(regexp_start, index_);
    // The input ended before the parentheses balanced, as in "(ab".
    if (depth != 0) return tokenizing_error(regexp_start, index_);
    // The length leaves out the closing ')'. For "(ab)", regexp_start is 1 and regexp_position
    // ends at 4, so the length is 4 - 1 - 1 = 2 and the value is "ab"; "()" gives 0.
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) return tokenizing_error(regexp_start, index_);
    add_token(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
    return true;
  }

  // Strict: records the error and returns false. Lenient: an InvalidChar token.
  bool tokenizing_error(std::size_t next_position, std::size_t value_position) {
    if (policy_ == TokenizePolicy::Strict) {
      // In strict mode the message reports the offset of the token's value; no token is added.
      error_ = make_error("invalid pattern at offset " + std::to_string(value_position));
      return false;
    }
    add_token_with_default_length(TokenType::InvalidChar, next_position, value_position);
    return true;
  }

  // code_point_at advances next_index_ in place, past the code point it decodes.
  void get_next_code_point() { code_point_ = code_point_at(input_, next_index_, next_index_); }

  void seek_and_get_next_code_point(std::size_t index) {
    next_index_ = index;
    get_next_code_point();
  }

  void add_token(TokenType type, std::size_t next_position, std::size_t value_position,
                 std::size_t value_length) {
    tokens_.push_back(
        Token{type, index_, std::string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }

  void add_token_with_default_length(TokenType type, std::size_t next_position,
                                     std::size_t value_position) {
    add_token(type, next_position, value_position, next_position - value_position);
  }

  void add_token_with_default_position_and_length(TokenType type) {
    add_token_with_default_length(type, next_index_, index_);
  }

  std::string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
  Error error_;
};

}  // namespace

Expected<std::vector<Token>> tokenize(std::string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace zentario::url::pattern
