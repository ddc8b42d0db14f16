// The basic URL parser of the URL Standard
// (https://url.spec.whatwg.org/#concept-basic-url-parser), state by state.
//
// The input is walked byte by byte. That is the same as walking code points:
// every byte of a multi-byte UTF-8 sequence is >= 0x80, never one of the ASCII
// characters the states look for, and is percent-encoded by every set. Runs of
// ordinary characters in the path, query and fragment are encoded in bulk, and
// the path is kept in its serialised form, so parsing is linear in the input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "url/url.h"
#include "url/url_parser.h"
#include "url/utf8.h"

namespace zentario::url {
namespace {

// What at() gives outside the input. It never equals a byte, because bytes are read as 0 to 255.
constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
// ASCII only; bytes >= 0x80 pass through unchanged.
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (to_lower(static_cast<unsigned char>(a[i])) != to_lower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Segments are compared after path encoding, so "%2e" in either case counts as a dot, and "%2E."
// counts as a double dot.
bool is_single_dot(std::string_view s) { return s == "." || iequals(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || iequals(s, ".%2e") || iequals(s, "%2e.") || iequals(s, "%2e%2e");
}

// Two bytes: an ASCII letter, then ':' or '|'. "C|" counts, and the path state rewrites it to "C:"
// in a file URL's first segment.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(static_cast<unsigned char>(s[0])) &&
         (s[1] == ':' || s[1] == '|');
}

// The drive letter must end the string or be followed by a path, query or fragment delimiter.
// "C:/x" and "C:" match; "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

// The first segment of a list path, when it is a normalised Windows drive
// letter ("/C:" or "/C:/...").
bool first_segment_is_normalized_drive(std::string_view path) {
  return path.size() >= 3 && path[0] == '/' && is_alpha(static_cast<unsigned char>(path[1])) &&
         path[2] == ':' && (path.size() == 3 || path[3] == '/');
}

// The path is one serialised string, so dropping the last segment truncates at the last '/'.
// "/a/b" becomes "/a", "/a" becomes "", and "" stays. A file path that is exactly "/C:" keeps its
// drive letter.
void shorten_path(UrlRecord& url) {
  if (url.scheme == "file" && url.path.size() == 3 && first_segment_is_normalized_drive(url.path))
    return;
  const std::size_t slash = url.path.rfind('/');
  if (slash != std::string::npos) url.path.resize(slash);
}

// Covers every C0 control and the space, which are the bytes trimmed from both ends.
bool is_c0_or_space(unsigned char c) { return c <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Decodes invalid UTF-8, trims (without a URL given) and removes tabs and
// newlines. Copies only when something has to change.
// Whether `input` is all ASCII without tabs and newlines, eight bytes at a
// time: what nearly every address is, and then nothing has to change.
bool is_plain_ascii(std::string_view input) {
  // The test only has to say whether any such byte exists, not where it is.
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= input.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, input.data() + i, 8);
    // A byte >= 0x80, or one below 0x0E (tab, newline and carriage return are).
    if ((w | ((w - kOnes * 0x0E) & ~w)) & kHigh) return false;
  }
  for (; i < input.size(); ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c >= 0x80 || c < 0x0E) return false;
  }
  return true;
}

// Returns a view into `input` or into `storage`, so `storage` must outlive the result. Plain ASCII
// skips both the UTF-8 check and the tab and newline scan, but bytes 0x0E to 0x20 can still be
// trimmed.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  const bool plain = is_plain_ascii(input);
  if (!plain && detail::valid_utf8_prefix(input) != input.size()) {
    // Only invalid UTF-8 is rewritten; valid multi-byte input keeps pointing at the caller's
    // bytes.
    storage = utf8_decode_lossy(input);
    input = storage;
  }
  if (trim) {
    while (!input.empty() && is_c0_or_space(static_cast<unsigned char>(input.front())))
      input.remove_prefix(1);
    while (!input.empty() && is_c0_or_space(static_cast<unsigned char>(input.back())))
      input.remove_suffix(1);
  }
  if (plain) return input;
  bool has_tab_or_newline = false;
  for (char c : input) has_tab_or_newline = has_tab_or_newline || is_tab_or_newline(c);
  if (!has_tab_or_newline) return input;
  // Built apart from `storage`, because after the UTF-8 repair `input` may itself view `storage`.
  std::string cleaned;
  cleaned.reserve(input.size());
  for (char c : input) {
    if (!is_tab_or_newline(c)) cleaned.push_back(c);
  }
  storage = std::move(cleaned);
  return storage;
}

// The bytes a state stops at: one flag per byte, so that runs of ordinary
// bytes are found without searching a list for each byte.
struct StopSet {
  // Indexed by the byte as unsigned char. The constexpr constructor lets the tables below be
  // filled at compile time.
  bool stop[256] = {};
  explicit constexpr StopSet(std::string_view bytes) {
    for (char c : bytes) stop[static_cast<unsigned char>(c)] = true;
  }
};

constexpr StopSet kAuthorityStops("@/?#");
constexpr StopSet kSpecialAuthorityStops("@/?#\\");
constexpr StopSet kHostStops(":[]/?#");
constexpr StopSet kSpecialHostStops(":[]/?#\\");
constexpr StopSet kPathStops("/?#");
constexpr StopSet kSpecialPathStops("/?#\\");
constexpr StopSet kOverridePathStops("/");
constexpr StopSet kSpecialOverridePathStops("/\\");
constexpr StopSet kOpaquePathStops("?# ");
constexpr StopSet kQueryStops("#");

enum class Outcome { Success, Failure };

class Parser {
 public:
  // special_ starts from the record's scheme. This matters with a state override, where url
  // already holds a scheme.
  Parser(std::string_view input, UrlRecord& url, const UrlRecord* base,
         std::optional<State> state_override)
      : in_(input),
        size_(static_cast<std::ptrdiff_t>(input.size())),
        url_(url),
        base_(base),
        override_(state_override),
        state_(state_override.value_or(State::SchemeStart)),
        special_(url.is_special()) {}

  Outcome run();

 private:
  // Bytes come back as 0 to 255; any index outside the input, including -1, reads as kEof.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < size_ ? static_cast<unsigned char>(in_[static_cast<std::size_t>(i)])
                               : kEof;
  }
  std::string_view rest_from_pointer() const {
    return p_ < size_ ? in_.substr(static_cast<std::size_t>(p_)) : std::string_view();
  }
  bool special() const { return special_; }
  // Every change of the scheme goes through here, to keep special_ current.
  void scheme_changed() { special_ = url_.is_special(); }
  // The end of the run of bytes from p_ on that are none of `stops`.
  std::ptrdiff_t run_end(const StopSet& stops) const {
    // Never passes size_, so a run also ends at the end of the input.
    std::ptrdiff_t e = p_;
    while (e < size_ && !stops.stop[static_cast<unsigned char>(in_[static_cast<std::size_t>(e)])])
      ++e;
    return e;
  }
  std::string_view slice(std::ptrdiff_t from, std::ptrdiff_t to) const {
    return in_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
  }

  enum class Step { Next, Return, Failure };
  Step step(int c);
  // One method a state, in the standard's order.
  Step scheme_start_state(int c);
  Step scheme_state(int c);
  Step no_scheme_state(int c);
  Step special_relative_or_authority_state(int c);
  Step path_or_authority_state(int c);
  Step relative_state(int c);
  Step relative_slash_state(int c);
  Step special_authority_slashes_state(int c);
  Step special_authority_ignore_slashes_state(int c);
  Step authority_state(int c);
  Step host_state(int c);
  Step port_state(int c);
  Step file_state(int c);
  Step file_slash_state(int c);
  Step file_host_state(int c);
  Step path_start_state(int c);
  Step path_state(int c);
  Step opaque_path_state(int c);
  Step query_state(int c);
  Step fragment_state(int c);
  // The base's username, password, host and port, as the relative states take them.
  void copy_base_authority();

  std::string_view in_;
  std::ptrdiff_t size_;
  std::ptrdiff_t p_ = 0;
  UrlRecord& url_;
  const UrlRecord* base_;
  std::optional<State> override_;
  State state_;
  // Text gathered by the scheme, authority, host, port, file host and path states until each state
  // ends; the state clears it when done.
  std::string buffer_;
  // Once set, a further '@' in the authority is kept as "%40" in the credentials.
  bool at_sign_seen_ = false;
  // While true, ':' is part of an IPv6 host rather than the port separator.
  bool inside_brackets_ = false;
  // Once the first ':' of the credentials has been seen, the text before every later '@' goes to
  // the password.
  bool password_token_seen_ = false;
  bool special_;  // url_'s scheme is special
};

// Each step reads the byte at p_, and p_ then moves on by one. The kEof step runs with p_ == size_
// and ends the loop unless the state moved p_ back. A state reconsumes a byte by decrementing p_,
// and skips a run by setting p_ to the run's last byte. Example: "ab" runs steps at 0, 1 and 2,
// the last one with kEof.
Outcome Parser::run() {
  for (;;) {
    const Step s = step(at(p_));
    if (s == Step::Failure) return Outcome::Failure;
    if (s == Step::Return) return Outcome::Success;
    if (p_ >= size_) return Outcome::Success;
    ++p_;
  }
}

bool is_scheme_code_point(int c) {
  return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
}

// Needs base_; the relative states are entered only when a base exists.
void Parser::copy_base_authority() {
  url_.username = base_->username;
  url_.password = base_->password;
  url_.host_kind = base_->host_kind;
  url_.host = base_->host;
  url_.port = base_->port;
}

// For empty input, kEof is not a letter. Without an override the parser goes to the no-scheme
// state, which fails when there is no base.
Parser::Step Parser::scheme_start_state(int c) {
  if (is_alpha(c)) {
    buffer_.push_back(to_lower(c));
    state_ = State::Scheme;
  } else if (!override_) {
    state_ = State::NoScheme;
    --p_;
  } else {
    return Step::Failure;
  }
  return Step::Next;
}

Parser::Step Parser::scheme_state(int c) {
  if (is_scheme_code_point(c)) {
    // The whole run at once.
    buffer_.push_back(to_lower(c));
    while (is_scheme_code_point(at(p_ + 1))) buffer_.push_back(to_lower(at(++p_)));
    return Step::Next;
  }
  if (c == ':') {
    // With an override, some scheme changes return success with url unchanged: switching between
    // special and non-special, giving a file scheme to a URL with credentials or a port, or
    // leaving a file URL that has an empty host.
    if (override_) {
      const bool buffer_special = is_special_scheme(buffer_);
      if (special() != buffer_special) return Step::Return;
      if ((url_.has_credentials() || url_.port) && buffer_ == "file") return Step::Return;
      if (url_.scheme == "file" && url_.host_kind == HostKind::Empty) return Step::Return;
    }
    url_.scheme = std::move(buffer_);
    scheme_changed();
    buffer_.clear();
    if (override_) {
      if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
      return Step::Return;
    }
    if (url_.scheme == "file") {
      state_ = State::File;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
      state_ = State::SpecialRelativeOrAuthority;
    } else if (special()) {
      state_ = State::SpecialAuthoritySlashes;
    } else if (at(p_ + 1) == '/') {
      state_ = State::PathOrAuthority;
      ++p_;
    } else {
      // A non-special scheme with no slash after it, as in "mailto:a", means an opaque path.
      url_.path.clear();
      url_.opaque_path = true;
      state_ = State::OpaquePath;
    }
    return Step::Next;
  }
  if (!override_) {
    buffer_.clear();
    state_ = State::NoScheme;
    // No ':' ended the scheme, so parsing starts over at the first byte once run() raises -1 to 0.
    p_ = -1;
    return Step::Next;
  }
  return Step::Failure;
}

Parser::Step Parser::no_scheme_state(int c) {
  // A base with an opaque path only takes a fragment-only input. "#x" against "mailto:a" keeps the
  // base's path and query; anything else fails.
  if (!base_ || (base_->opaque_path && c != '#')) return Step::Failure;
  if (base_->opaque_path && c == '#') {
    url_.scheme = base_->scheme;
    scheme_changed();
    url_.path = base_->path;
    url_.opaque_path = true;
    url_.query = base_->query;
    url_.fragment.emplace();
    state_ = State::Fragment;
  } else {
    // Otherwise the byte is reconsumed relative to the base, through the file state when the base
    // is a file URL.
    state_ = base_->scheme != "file" ? State::Relative : State::File;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::special_relative_or_authority_state(int c) {
  // Both slashes are consumed here, by the ++p_ and run()'s increment, leaving any further ones to
  // the next state.
  if (c == '/' && at(p_ + 1) == '/') {
    state_ = State::SpecialAuthorityIgnoreSlashes;
    ++p_;
  } else {
    state_ = State::Relative;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::path_or_authority_state(int c) {
  if (c == '/') {
    state_ = State::Authority;
  } else {
    state_ = State::Path;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::relative_state(int c) {
  url_.scheme = base_->scheme;
  scheme_changed();
  if (c == '/' || (special() && c == '\\')) {
    state_ = State::RelativeSlash;
    return Step::Next;
  }
  copy_base_authority();
  url_.path = base_->path;
  url_.query = base_->query;
  if (c == '?') {
    url_.query.emplace();
    state_ = State::Query;
  } else if (c == '#') {
    url_.fragment.emplace();
    state_ = State::Fragment;
  } else if (c != kEof) {
    url_.query.reset();
    shorten_path(url_);
    state_ = State::Path;
    --p_;
  }
  return Step::Next;
}

// After one slash, a second slash (or a backslash for special schemes) starts an authority.
// Anything else is a path under the base's authority.
Parser::Step Parser::relative_slash_state(int c) {
  if (special() && (c == '/' || c == '\\')) {
    state_ = State::SpecialAuthorityIgnoreSlashes;
  } else if (c == '/') {
    state_ = State::Authority;
  } else {
    copy_base_authority();
    state_ = State::Path;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::special_authority_slashes_state(int c) {
  // Either way, the next state skips any number of further slashes and backslashes.
  state_ = State::SpecialAuthorityIgnoreSlashes;
  if (c == '/' && at(p_ + 1) == '/') {
    ++p_;
  } else {
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::special_authority_ignore_slashes_state(int c) {
  if (c != '/' && c != '\\') {
    state_ = State::Authority;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::authority_state(int c) {
  // Example "a:b@c@h": the first '@' gives username "a" and password "b". At the second '@' the
  // buffer "c" becomes "%40c" and is appended to the password, giving "b%40c". Encoding appends,
  // so each '@' adds to what the earlier ones wrote.
  if (c == '@') {
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    std::string_view rest = buffer_;
    if (!password_token_seen_) {
      const std::size_t colon = rest.find(':');
      percent_encode_append(url_.username, rest.substr(0, colon), PercentEncodeSet::Userinfo);
      if (colon == std::string_view::npos) {
        rest = {};
      } else {
        password_token_seen_ = true;
        rest.remove_prefix(colon + 1);
      }
    }
    percent_encode_append(url_.password, rest, PercentEncodeSet::Userinfo);
    buffer_.clear();
    return Step::Next;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    // An '@' followed by an empty host, as in "u@/", fails.
    if (at_sign_seen_ && buffer_.empty()) return Step::Failure;
    // Rewinds to the byte before the buffered text so the host state reads it again. In "u@h/", at
    // '/' p_ goes back to '@', and run() then moves on to 'h'. Without an '@', the whole authority
    // is reread as the host.
    p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
    buffer_.clear();
    state_ = State::Host;
    return Step::Next;
  }
  // Take the whole run up to the next character this state reacts to.
  const std::ptrdiff_t end = run_end(special() ? kSpecialAuthorityStops : kAuthorityStops);
  // Setting p_ to the run's last byte lets run()'s increment land on the stop byte or on kEof.
  buffer_.append(slice(p_, end));
  p_ = end - 1;
  return Step::Next;
}

Parser::Step Parser::host_state(int c) {
  // A file scheme under an override defers to the file host state, which reconsumes this byte.
  if (override_ && url_.scheme == "file") {
    --p_;
    state_ = State::FileHost;
    return Step::Next;
  }
  if (c == ':' && !inside_brackets_) {
    if (buffer_.empty()) return Step::Failure;
    if (override_ == State::Hostname) return Step::Failure;
    // parse_host is told whether the scheme is non-special; the kind and serialised text it
    // returns go into the record.
    auto host = parse_host(buffer_, !special());
    if (!host) return Step::Failure;
    url_.host_kind = host->kind;
    url_.host = std::move(host->text);
    buffer_.clear();
    state_ = State::Port;
    return Step::Next;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
    --p_;
    if (special() && buffer_.empty()) return Step::Failure;
    // With an override, clearing the host of a URL that has credentials or a port returns success
    // with nothing changed.
    if (override_ && buffer_.empty() && (url_.has_credentials() || url_.port)) return Step::Return;
    auto host = parse_host(buffer_, !special());
    if (!host) return Step::Failure;
    url_.host_kind = host->kind;
    url_.host = std::move(host->text);
    buffer_.clear();
    state_ = State::PathStart;
    // Under an override only the host is replaced; the path stays as it was.
    if (override_) return Step::Return;
    return Step::Next;
  }
  // Brackets toggle only here, so every ':' inside "[...]" stays in the buffer.
  if (c == '[') inside_brackets_ = true;
  if (c == ']') inside_brackets_ = false;
  buffer_.push_back(static_cast<char>(c));
  // Then the rest of the run up to the next character this state reacts to.
  ++p_;
  // The run excludes ':', '[' and ']', so each of them gets its own step.
  const std::ptrdiff_t end = run_end(special() ? kSpecialHostStops : kHostStops);
  buffer_.append(slice(p_, end));
  p_ = end - 1;
  return Step::Next;
}

Parser::Step Parser::port_state(int c) {
  // Example "00080": the first '0' is kept and the next zeros are skipped. '8' then replaces the
  // lone "0", so the buffer ends as "80".
  if (is_digit(c)) {
    // Leading zeros are kept out of the buffer so that it stays short.
    if (!(c == '0' && buffer_ == "0")) {
      if (buffer_ == "0") buffer_.clear();
      buffer_.push_back(static_cast<char>(c));
      // Five digits can still reach 65536 to 99999, which the range check below rejects.
      if (buffer_.size() > 5) return Step::Failure;  // beyond 65535 in any case
    }
    return Step::Next;
  }
  if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || override_) {
    if (!buffer_.empty()) {
      // The buffer holds one to five digits, so stoul can neither fail nor overflow here.
      const unsigned long port = std::stoul(buffer_);
      if (port > 65535) return Step::Failure;
      if (default_port(url_.scheme) == port) {
        url_.port.reset();
      } else {
        url_.port = static_cast<std::uint16_t>(port);
      }
      buffer_.clear();
      if (override_) return Step::Return;
    }
    // With an override, an empty port text is a failure.
    if (override_) return Step::Failure;
    state_ = State::PathStart;
    --p_;
    return Step::Next;
  }
  return Step::Failure;
}

Parser::Step Parser::file_state(int c) {
  // The host is reset to empty first; only a file base brings its host back.
  url_.scheme = "file";
  scheme_changed();
  url_.host_kind = HostKind::Empty;
  url_.host.clear();
  if (c == '/' || c == '\\') {
    state_ = State::FileSlash;
  } else if (base_ && base_->scheme == "file") {
    url_.host_kind = base_->host_kind;
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    } else if (c != kEof) {
      url_.query.reset();
      if (!starts_with_windows_drive_letter(rest_from_pointer())) {
        shorten_path(url_);
      } else {
        url_.path.clear();
      }
      state_ = State::Path;
      --p_;
    }
  } else {
    state_ = State::Path;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::file_slash_state(int c) {
  if (c == '/' || c == '\\') {
    state_ = State::FileHost;
  } else {
    if (base_ && base_->scheme == "file") {
      url_.host_kind = base_->host_kind;
      url_.host = base_->host;
      if (!starts_with_windows_drive_letter(rest_from_pointer()) &&
          first_segment_is_normalized_drive(base_->path)) {
        url_.path.append(base_->path, 0, 3);
      }
    }
    state_ = State::Path;
    --p_;
  }
  return Step::Next;
}

Parser::Step Parser::file_host_state(int c) {
  // Bytes are taken one at a time here. Whatever the scheme, the host ends at a slash, backslash,
  // '?', '#' or kEof.
  if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
    --p_;
    if (!override_ && is_windows_drive_letter(buffer_)) {
      // The buffer is kept: the path state takes it as its first segment.
      state_ = State::Path;
    } else if (buffer_.empty()) {
      url_.host_kind = HostKind::Empty;
      url_.host.clear();
      if (override_) return Step::Return;
      state_ = State::PathStart;
    } else {
      auto host = parse_host(buffer_, !special());
      if (!host) return Step::Failure;
      if (host->kind == HostKind::Domain && host->text == "localhost") {
        host->kind = HostKind::Empty;
        host->text.clear();
      }
      url_.host_kind = host->kind;
      url_.host = std::move(host->text);
      if (override_) return Step::Return;
      buffer_.clear();
      state_ = State::PathStart;
    }
    return Step::Next;
  }
  buffer_.push_back(static_cast<char>(c));
  return Step::Next;
}

Parser::Step Parser::path_start_state(int c) {
  // Special paths always start with a slash. A given slash or backslash is consumed; otherwise the
  // byte is reconsumed as the start of the first segment.
  if (special()) {
    state_ = State::Path;
    if (c != '/' && c != '\\') --p_;
  } else if (!override_ && c == '?') {
    url_.query.emplace();
    state_ = State::Query;
  } else if (!override_ && c == '#') {
    url_.fragment.emplace();
    state_ = State::Fragment;
  } else if (c != kEof) {
    state_ = State::Path;
    if (c != '/') --p_;
  } else if (override_ && !url_.has_host()) {
    // The path is serialised, so appending an empty segment means adding a '/'.
    url_.path.push_back('/');
  }
  return Step::Next;
}

Parser::Step Parser::path_state(int c) {
  const bool slash = c == '/' || (special() && c == '\\');
  // With an override, '?' and '#' are ordinary path bytes, which the Path set encodes.
  if (c == kEof || slash || (!override_ && (c == '?' || c == '#'))) {
    // Examples: "/a/b/.." gives "/a/", "/a/../c" gives "/c", "/a/./b" gives "/a/b", and "/a/."
    // gives "/a/". The '/' added when no slash follows keeps an empty last segment.
    if (is_double_dot(buffer_)) {
      shorten_path(url_);
      if (!slash) url_.path.push_back('/');
    } else if (is_single_dot(buffer_)) {
      if (!slash) url_.path.push_back('/');
    } else {
      // Only a file URL's first segment is normalised, so "C|" becomes "C:".
      if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_))
        buffer_[1] = ':';
      url_.path.push_back('/');
      url_.path += buffer_;
    }
    buffer_.clear();
    if (c == '?') {
      url_.query.emplace();
      state_ = State::Query;
    } else if (c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    }
    return Step::Next;
  }
  // The run is encoded into the buffer before the dot checks, which is why those checks recognise
  // "%2e" as well as ".".
  const std::ptrdiff_t end =
      run_end(override_ ? (special() ? kSpecialOverridePathStops : kOverridePathStops)
                        : (special() ? kSpecialPathStops : kPathStops));
  percent_encode_append(buffer_, slice(p_, end), PercentEncodeSet::Path);
  p_ = end - 1;
  return Step::Next;
}

Parser::Step Parser::opaque_path_state(int c) {
  if (c == '?') {
    url_.query.emplace();
    state_ = State::Query;
  } else if (c == '#') {
    url_.fragment.emplace();
    state_ = State::Fragment;
  } else if (c == ' ') {
    // A space is kept as is unless a query or fragment follows it, so "a ?q" gives the path
    // "a%20".
    const int next = at(p_ + 1);
    url_.path += next == '?' || next == '#' ? "%20" : " ";
  } else if (c != kEof) {
    // Spaces are excluded from the run so that the branch above sees each one. The rest is encoded
    // with the C0 control set only.
    const std::ptrdiff_t end = run_end(kOpaquePathStops);
    percent_encode_append(url_.path, slice(p_, end), PercentEncodeSet::C0Control);
    p_ = end - 1;
  }
  return Step::Next;
}

Parser::Step Parser::query_state(int c) {
  if ((!override_ && c == '#') || c == kEof) {
    if (!url_.query) url_.query.emplace();
    if (c == '#') {
      url_.fragment.emplace();
      state_ = State::Fragment;
    }
  } else {
    // With an override, the whole rest of the input, '#' included, is query text.
    const std::ptrdiff_t end = override_ ? size_ : run_end(kQueryStops);
    // Encoded directly: the buffer only exists for non-UTF-8 encodings.
    if (!url_.query) url_.query.emplace();
    // Special schemes also encode the apostrophe.
    percent_encode_append(*url_.query, slice(p_, end),
                          special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query);
    p_ = end - 1;
  }
  return Step::Next;
}

Parser::Step Parser::fragment_state(int c) {
  if (c != kEof) {
    if (!url_.fragment) url_.fragment.emplace();
    // A fragment runs to the end of the input, so it is encoded in one call. p_ goes to the last
    // byte so that the next step sees kEof.
    percent_encode_append(*url_.fragment, slice(p_, size_), PercentEncodeSet::Fragment);
    p_ = size_ - 1;
  }
  return Step::Next;
}

Parser::Step Parser::step(int c) {
  switch (state_) {
    case State::SchemeStart:
      return scheme_start_state(c);
    case State::Scheme:
      return scheme_state(c);
    case State::NoScheme:
      return no_scheme_state(c);
    case State::SpecialRelativeOrAuthority:
      return special_relative_or_authority_state(c);
    case State::PathOrAuthority:
      return path_or_authority_state(c);
    case State::Relative:
      return relative_state(c);
    case State::RelativeSlash:
      return relative_slash_state(c);
    case State::SpecialAuthoritySlashes:
      return special_authority_slashes_state(c);
    case State::SpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes_state(c);
    case State::Authority:
      return authority_state(c);
    case State::Host:
    // The hostname state shares the host state, which fails on ':' when Hostname is the override.
    case State::Hostname:
      return host_state(c);
    case State::Port:
      return port_state(c);
    case State::File:
      return file_state(c);
    case State::FileSlash:
      return file_slash_state(c);
    case State::FileHost:
      return file_host_state(c);
    case State::PathStart:
      return path_start_state(c);
    case State::Path:
      return path_state(c);
    case State::OpaquePath:
      return opaque_path_state(c);
    case State::Query:
      return query_state(c);
    case State::Fragment:
      return fragment_state(c);
  }
  return Step::Failure;
}

}  // namespace

// Trims leading and trailing C0 controls and spaces. The parser writes into `url` as it goes, so
// on failure `url` may hold partial fields.
bool basic_url_parse_into(std::string_view input, const UrlRecord* base, UrlRecord& url) {
  std::string storage;
  const std::string_view prepared = prepare_input(input, /*trim=*/true, storage);
  Parser parser(prepared, url, base, std::nullopt);
  return parser.run() == Outcome::Success;
}

std::optional<UrlRecord> basic_url_parse(std::string_view input, const UrlRecord* base) {
  // Returns nullopt when the parse fails, dropping the partial record.
  std::optional<UrlRecord> url(std::in_place);
  if (!basic_url_parse_into(input, base, *url)) return std::nullopt;
  return url;
}

// The state-override form. It does no trimming, and it parses a copy so that `url` is replaced
// only on success. A Return step, such as a refused scheme change, also counts as success.
bool basic_url_parse(std::string_view input, UrlRecord& url, State state_override,
                     const UrlRecord* base) {
  std::string storage;
  const std::string_view prepared = prepare_input(input, /*trim=*/false, storage);
  UrlRecord working = url;
  Parser parser(prepared, working, base, state_override);
  if (parser.run() == Outcome::Failure) return false;
  url = std::move(working);
  return true;
}

// Replaces the whole username. Invalid UTF-8 becomes U+FFFD first, and then the Userinfo set is
// applied.
void set_username(UrlRecord& url, std::string_view username) {
  url.username = percent_encode(utf8_decode_lossy(username), PercentEncodeSet::Userinfo);
}

void set_password(UrlRecord& url, std::string_view password) {
  url.password = percent_encode(utf8_decode_lossy(password), PercentEncodeSet::Userinfo);
}

}  // namespace zentario::url
