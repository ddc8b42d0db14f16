/*
 * Turns pattern text into a part list in one pass over the tokens from strict tokenizing. Plain
 * text collects in a pending buffer, and a part is emitted for each name, regexp, wildcard or
 * "{...}" group. The pending text is flushed through the encoding callback before each such part
 * and at the end token, which keeps the parts in source order. Encoding failures and duplicate
 * names are stored in error_ and returned by run. The compiler reuses segment_wildcard_regexp and
 * modifier_text to rebuild matching strings.
 */
#include "url/pattern_parser.h"

#include <optional>
#include <set>

#include "url/pattern_escape.h"
#include "url/pattern_text.h"
#include "url/pattern_tokenizer.h"

namespace zentario::url::pattern {

std::string segment_wildcard_regexp(const PatternOptions& options) {
  // With delimiter "/" this is "[^\/]+?": a lazy run of one or more characters other than the
  // delimiter.
  return concat({"[^", escape_regexp_string(options.delimiter), "]+?"});
}

std::string_view modifier_text(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::Optional:
      return "?";
    case PartModifier::ZeroOrMore:
      return "*";
    case PartModifier::OneOrMore:
      return "+";
    case PartModifier::None:
      break;
  }
  // PartModifier::None, and any value outside the enumerators, yields the empty string.
  return "";
}

namespace {

class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options,
                const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(encode),
        segment_wildcard_regexp_(segment_wildcard_regexp(options)) {}

  // Each iteration either consumes at least one token or returns, so the loop ends; reaching the
  // end of the vector without an End token still returns the parts.
  Expected<std::vector<Part>> run() {
    while (index_ < tokens_.size()) {
      const Token* char_token = try_consume(TokenType::Char);
      const Token* name_token = try_consume(TokenType::Name);
      // After a name only a regexp can attach; a "*" there is left to become the part's modifier.
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      if (name_token || regexp_or_wildcard) {
        std::string prefix = char_token ? char_token->value : "";
        // Only a character equal to the options' prefix becomes the part's prefix. With prefix
        // "/", "a:id" yields the fixed part "a" and part id with an empty prefix.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_value_ += prefix;
          prefix.clear();
        }
        // Pending text is flushed first, so it lands before this part.
        if (!maybe_add_part_from_pending_fixed_value()) return error_;
        const Token* modifier_token = try_consume_modifier();
        if (!add_part(prefix, name_token, regexp_or_wildcard, "", modifier_token)) return error_;
        continue;
      }
      const Token* fixed_token = char_token;
      if (!fixed_token) fixed_token = try_consume(TokenType::EscapedChar);
      if (fixed_token) {
        pending_fixed_value_ += fixed_token->value;
        continue;
      }
      if (try_consume(TokenType::Open)) {
        // Inside "{...}" the text before and after the name or regexp becomes the prefix and
        // suffix.
        const std::string prefix = consume_text();
        const Token* group_name = try_consume(TokenType::Name);
        const Token* group_regexp = try_consume_regexp_or_wildcard(group_name);
        const std::string suffix = consume_text();
        if (!try_consume(TokenType::Close)) return unexpected_token();
        const Token* modifier_token = try_consume_modifier();
        if (!add_part(prefix, group_name, group_regexp, suffix, modifier_token)) return error_;
        continue;
      }
      if (!maybe_add_part_from_pending_fixed_value()) return error_;
      // Any other token, such as a stray Close, is an error at its offset.
      if (!try_consume(TokenType::End)) return unexpected_token();
    }
    return std::move(parts_);
  }

 private:
  const Token* try_consume(TokenType type) {
    if (index_ >= tokens_.size() || tokens_[index_].type != type) return nullptr;
    return &tokens_[index_++];
  }

  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::Regexp);
    if (!name_token && !token) token = try_consume(TokenType::Asterisk);
    return token;
  }

  const Token* try_consume_modifier() {
    if (const Token* token = try_consume(TokenType::OtherModifier)) return token;
    // A following "*" is a ZeroOrMore modifier.
    return try_consume(TokenType::Asterisk);
  }

  std::string consume_text() {
    std::string result;
    for (;;) {
      const Token* token = try_consume(TokenType::Char);
      if (!token) token = try_consume(TokenType::EscapedChar);
      if (!token) break;
      result += token->value;
    }
    return result;
  }

  Error unexpected_token() const {
    // Past the end, the reported offset falls back to 0.
    const std::size_t at = index_ < tokens_.size() ? tokens_[index_].index : 0;
    return make_error("invalid pattern: unexpected text at offset " + std::to_string(at));
  }

  std::optional<std::string> encode(std::string_view text) {
    auto encoded = encode_(text);
    if (!encoded) {
      error_ = make_error(encoded.error());
      return std::nullopt;
    }
    return std::move(encoded.value());
  }

  // Does nothing on an empty buffer. On an encoding failure it leaves error_ set and the buffer
  // intact, and returns false.
  bool maybe_add_part_from_pending_fixed_value() {
    if (pending_fixed_value_.empty()) return true;
    auto encoded = encode(pending_fixed_value_);
    if (!encoded) return false;
    pending_fixed_value_.clear();
    parts_.push_back(
        Part{PartType::FixedText, std::move(*encoded), PartModifier::None, "", "", ""});
    return true;
  }

  bool add_part(const std::string& prefix, const Token* name_token, const Token* regexp_or_wildcard,
                const std::string& suffix, const Token* modifier_token) {
    PartModifier modifier = PartModifier::None;
    if (modifier_token) {
      if (modifier_token->value == "?") {
        modifier = PartModifier::Optional;
      } else if (modifier_token->value == "*") {
        modifier = PartModifier::ZeroOrMore;
      } else if (modifier_token->value == "+") {
        modifier = PartModifier::OneOrMore;
      }
    }
    // An unmodified "{text}" just joins the pending text, so "a{b}c" yields the single fixed part
    // "abc".
    if (!name_token && !regexp_or_wildcard && modifier == PartModifier::None) {
      pending_fixed_value_ += prefix;
      return true;
    }
    if (!maybe_add_part_from_pending_fixed_value()) return false;
    if (!name_token && !regexp_or_wildcard) {
      // A "{text}" group with a modifier; the tokens between braces can only
      // have been text, so there is no suffix apart from it.
      if (prefix.empty()) return true;
      auto encoded = encode(prefix);
      if (!encoded) return false;
      parts_.push_back(Part{PartType::FixedText, std::move(*encoded), modifier, "", "", ""});
      return true;
    }

    std::string regexp_value;
    if (!regexp_or_wildcard) {
      regexp_value = segment_wildcard_regexp_;
    } else if (regexp_or_wildcard->type == TokenType::Asterisk) {
      regexp_value = kFullWildcardRegexp;
    } else {
      regexp_value = regexp_or_wildcard->value;
    }
    PartType type = PartType::Regexp;
    // An explicit regexp spelled the same as a wildcard's becomes that wildcard type with an empty
    // value, so both spellings compile and print alike.
    if (regexp_value == segment_wildcard_regexp_) {
      type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      type = PartType::FullWildcard;
      regexp_value.clear();
    }

    std::string name;
    if (name_token) {
      name = name_token->value;
    } else if (regexp_or_wildcard) {
      // Only unnamed regexps and wildcards draw from the counter, giving "0", "1", ... in source
      // order.
      name = std::to_string(next_numeric_name_++);
    }
    // Duplicates are rejected, including the same ":name" used twice.
    if (!names_.insert(name).second) {
      error_ = make_error("invalid pattern: duplicate group name '" + name + "'");
      return false;
    }
    // The prefix and suffix are encoded only after the name is accepted; a name already inserted
    // stays in names_ if encoding fails.
    auto encoded_prefix = encode(prefix);
    if (!encoded_prefix) return false;
    auto encoded_suffix = encode(suffix);
    if (!encoded_suffix) return false;
    parts_.push_back(Part{type, std::move(regexp_value), modifier, std::move(name),
                          std::move(*encoded_prefix), std::move(*encoded_suffix)});
    return true;
  }

  std::vector<Token> tokens_;
  // Stored by reference, so the options and the callback must outlive the parser;
  // parse_pattern_string keeps both alive for the whole of run.
  const PatternOptions& options_;
  const EncodingCallback& encode_;
  std::string segment_wildcard_regexp_;
  std::vector<Part> parts_;
  std::set<std::string> names_;  // group names so far (fixed text has none)
  std::string pending_fixed_value_;
  std::size_t index_ = 0;
  unsigned next_numeric_name_ = 0;
  Error error_;
};

}  // namespace

Expected<std::vector<Part>> parse_pattern_string(std::string_view input,
                                                 const PatternOptions& options,
                                                 const EncodingCallback& encode) {
  auto tokens = tokenize(input, TokenizePolicy::Strict);
  if (!tokens) return make_error(tokens.error());
  return PatternParser(std::move(tokens.value()), options, encode).run();
}

}  // namespace zentario::url::pattern
