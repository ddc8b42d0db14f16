/*
 * Splits a whole URL pattern into its component pattern strings by running a state machine over
 * the tokens from the lenient tokenizer. run walks the tokens, and step decides at each token
 * whether the current component ends. change_state saves the input text between component_start_
 * and the current token into the component of the state being left. rewind returns to
 * component_start_ so the same tokens are read again under another state. Group tokens are
 * skipped, so separators inside "{...}" never split components. The protocol is compiled once, and
 * whether it can match a special scheme decides whether an authority follows and whether a missing
 * pathname becomes "/".
 */
#include "url/constructor_string_parser.h"

#include <vector>

#include "url/pattern_canonicalize.h"
#include "url/pattern_compiler.h"
#include "url/pattern_tokenizer.h"
#include "url/url_record.h"

namespace zentario::url::pattern {
namespace {

enum class ParseState {
  Init,
  Protocol,
  Authority,
  Username,
  Password,
  Hostname,
  Port,
  Pathname,
  Search,
  Hash,
  Done,
};

class ConstructorStringParser {
 public:
  ConstructorStringParser(std::string_view input, std::vector<Token> tokens)
      : input_(input), tokens_(std::move(tokens)) {}

  // token_increment_ is reset to 1 each round. change_state and rewind set it to 0, because they
  // have already placed token_index_.
  Expected<UrlPatternInit> run() {
    while (token_index_ < tokens_.size()) {
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::End) {
        if (state_ == ParseState::Init) {
          rewind();
          if (is_hash_prefix()) {
            change_state(ParseState::Hash, 1);
          } else if (is_search_prefix()) {
            change_state(ParseState::Search, 1);
          } else {
            change_state(ParseState::Pathname, 0);
          }
          token_index_ += token_increment_;
          continue;
        }
        if (state_ == ParseState::Authority) {
          rewind_and_set_state(ParseState::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        // Any other state saves its last component and stops.
        change_state(ParseState::Done, 0);
        break;
      }
      // Open and Close are counted. Tokens inside a group are skipped, and the Close token itself
      // still reaches step.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      if (!step()) return error_;
      token_index_ += token_increment_;
    }
    // A hostname without a port gets port "", so the port must be empty rather than match
    // anything.
    if (result_.hostname && !result_.port) result_.port = "";
    return std::move(result_);
  }

 private:
  // One token in the current state; false when the protocol fails to compile.
  bool step() {
    switch (state_) {
      case ParseState::Init:
        if (is_protocol_suffix()) rewind_and_set_state(ParseState::Protocol);
        break;
      case ParseState::Protocol:
        if (is_protocol_suffix()) {
          if (!compute_protocol_matches_special_scheme()) return false;
          ParseState next_state = ParseState::Pathname;
          std::size_t skip = 1;
          if (next_is_authority_slashes()) {
            next_state = ParseState::Authority;
            skip = 3;
          } else if (protocol_matches_special_scheme_) {
            next_state = ParseState::Authority;
          }
          change_state(next_state, skip);
        }
        break;
      case ParseState::Authority:
        // Authority only looks ahead. An "@" means a userinfo, so the text is reread as username.
        // A "/", "?" or "#" seen first means there is none, so the text is reread as hostname.
        if (is_identity_terminator()) {
          rewind_and_set_state(ParseState::Username);
        } else if (is_pathname_start() || is_search_prefix() || is_hash_prefix()) {
          rewind_and_set_state(ParseState::Hostname);
        }
        break;
      case ParseState::Username:
        if (is_password_prefix()) {
          change_state(ParseState::Password, 1);
        } else if (is_identity_terminator()) {
          change_state(ParseState::Hostname, 1);
        }
        break;
      case ParseState::Password:
        if (is_identity_terminator()) change_state(ParseState::Hostname, 1);
        break;
      case ParseState::Hostname:
        // Bracket depth keeps the colons in "[::1]" from being read as a port prefix.
        if (is_ipv6_open()) {
          ++hostname_ipv6_bracket_depth_;
        } else if (is_ipv6_close()) {
          --hostname_ipv6_bracket_depth_;
        } else if (is_port_prefix() && hostname_ipv6_bracket_depth_ == 0) {
          change_state(ParseState::Port, 1);
        } else if (is_pathname_start()) {
          // The skip is 0 because the "/" belongs to the pathname.
          change_state(ParseState::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(ParseState::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(ParseState::Hash, 1);
        }
        break;
      case ParseState::Port:
        if (is_pathname_start()) {
          change_state(ParseState::Pathname, 0);
        } else if (is_search_prefix()) {
          change_state(ParseState::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(ParseState::Hash, 1);
        }
        break;
      case ParseState::Pathname:
        if (is_search_prefix()) {
          change_state(ParseState::Search, 1);
        } else if (is_hash_prefix()) {
          change_state(ParseState::Hash, 1);
        }
        break;
      case ParseState::Search:
        if (is_hash_prefix()) change_state(ParseState::Hash, 1);
        break;
      case ParseState::Hash:
      case ParseState::Done:
        break;
    }
    return true;
  }

  // Init, Authority and Done have no component, so the text read in them is dropped on leaving.
  std::optional<std::string>* component_of(ParseState state) {
    switch (state) {
      case ParseState::Protocol:
        return &result_.protocol;
      case ParseState::Username:
        return &result_.username;
      case ParseState::Password:
        return &result_.password;
      case ParseState::Hostname:
        return &result_.hostname;
      case ParseState::Port:
        return &result_.port;
      case ParseState::Pathname:
        return &result_.pathname;
      case ParseState::Search:
        return &result_.search;
      case ParseState::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  static bool is_one_of(ParseState state, std::initializer_list<ParseState> states) {
    for (ParseState s : states) {
      if (s == state) return true;
    }
    return false;
  }

  // The order matters: the component is saved using the old state_ and token_index_ before the
  // skip moves past the separator.
  void change_state(ParseState new_state, std::size_t skip) {
    using S = ParseState;
    if (auto* component = component_of(state_)) *component = make_component_string();
    if (state_ != S::Init && new_state != S::Done) {
      if (is_one_of(state_, {S::Protocol, S::Authority, S::Username, S::Password}) &&
          is_one_of(new_state, {S::Port, S::Pathname, S::Search, S::Hash}) && !result_.hostname) {
        result_.hostname = "";
      }
      if (is_one_of(state_,
                    {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname, S::Port}) &&
          is_one_of(new_state, {S::Search, S::Hash}) && !result_.pathname) {
        result_.pathname = protocol_matches_special_scheme_ ? "/" : "";
      }
      if (is_one_of(state_, {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname,
                             S::Port, S::Pathname}) &&
          new_state == S::Hash && !result_.search) {
        result_.search = "";
      }
    }
    state_ = new_state;
    token_index_ += skip;
    // The component starts after the skipped separator, so ":" or "//" never appears in it.
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }

  void rewind_and_set_state(ParseState state) {
    rewind();
    state_ = state;
  }

  // An index past the end gives the last token, which is the End token. This lets lookahead, such
  // as the check at token_index_ + 2, run off the end.
  const Token& safe_token(std::size_t index) const {
    if (index < tokens_.size()) return tokens_[index];
    return tokens_.back();  // always the End token
  }

  // Only plain, escaped or invalid characters count as separators, so pattern syntax with the same
  // text never splits a component.
  bool is_non_special_pattern_char(std::size_t index, std::string_view value) const {
    const Token& token = safe_token(index);
    if (token.value != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, "/") &&
           is_non_special_pattern_char(token_index_ + 2, "/");
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, "@"); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, ":"); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, "/"); }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, "#"); }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, "["); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, "]"); }
  bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }

  // A "?" of another token type also starts the search, unless it follows a name, regexp, group
  // close or asterisk. In that case it makes that part optional, as in ":id?".
  bool is_search_prefix() const {
    if (is_non_special_pattern_char(token_index_, "?")) return true;
    if (tokens_[token_index_].value != "?") return false;
    // A "?" right after a group is its modifier, not the start of the search.
    if (token_index_ == 0) return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return !(previous == TokenType::Name || previous == TokenType::Regexp ||
             previous == TokenType::Close || previous == TokenType::Asterisk);
  }

  // Token indexes are byte offsets into input_. The text runs from the component's first token up
  // to the current token, which is excluded.
  std::string make_component_string() const {
    const std::size_t start = safe_token(component_start_).index;
    const std::size_t end = tokens_[token_index_].index;
    return std::string(input_.substr(start, end - start));
  }

  // Compiles the protocol text. A failure is stored in error_, which run returns. A test that
  // errors counts as no match, and one matching scheme is enough to set the flag.
  bool compute_protocol_matches_special_scheme() {
    auto component = compile_component(make_component_string(), canonicalize_protocol, {});
    if (!component) {
      error_ = make_error(component.error());
      return false;
    }
    for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
      const auto matched = component->regex.test(scheme);
      if (matched.ok() && matched.value()) {
        protocol_matches_special_scheme_ = true;
        break;
      }
    }
    return true;
  }

  // Token values and indexes refer into this view, so the input string must outlive the parser.
  std::string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  int hostname_ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  ParseState state_ = ParseState::Init;
  Error error_;
};

}  // namespace

// A tokenizer failure is returned as an error before any state runs.
Expected<UrlPatternInit> parse_constructor_string(std::string_view input) {
  auto tokens = tokenize(input, TokenizePolicy::Lenient);
  if (!tokens) return make_error(tokens.error());
  return ConstructorStringParser(input, std::move(tokens.value())).run();
}

}  // namespace zentario::url::pattern
