/*
 * Canonicalises each URL pattern component by passing its text through the URL parser, usually
 * from a state override into a scratch UrlRecord, and reading back the field that state writes.
 * Hostname, pathname, search and hash start from a copy of a parsed special URL, so special-scheme
 * rules apply. Username, password, port and opaque pathname start from an empty record. Empty
 * input gives an empty string without parsing, any parse failure becomes an error naming the
 * component and its text, and the IPv6 form is only checked character by character.
 */
#include "url/pattern_canonicalize.h"

#include "url/url_parser.h"

namespace zentario::url::pattern {
namespace {

// Builds the message text, for example failure("port", "x") gives "invalid port 'x'".
Error failure(std::string_view component, std::string_view value) {
  return make_error("invalid " + std::string(component) + " '" + std::string(value) + "'");
}

// "https://dummy.invalid/": a special URL, so hosts are parsed as domains and
// paths as special paths. Parsed once; callers work on copies.
const UrlRecord& dummy_url() {
  // A function-local static, so it is parsed on the first call only; the result is dereferenced
  // without a check, so this literal must parse.
  static const UrlRecord url = *basic_url_parse("https://dummy.invalid/");
  return url;
}

}  // namespace

Expected<std::string> canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  // The scheme is checked by parsing a whole URL built around it, and the scheme is read back as
  // the parser stored it; text that cannot start a URL fails here.
  const auto parsed = basic_url_parse(std::string(value) + "://dummy.invalid/");
  if (!parsed) return failure("protocol", value);
  return parsed->scheme;
}

Expected<std::string> canonicalize_username(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  // The setter runs on an otherwise empty record, and only the username field is read back.
  set_username(url, value);
  return std::move(url.username);
}

Expected<std::string> canonicalize_password(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  set_password(url, value);
  return std::move(url.password);
}

Expected<std::string> canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url = dummy_url();
  // Parses from the Hostname state into a copy of the dummy URL; a parse that leaves no host
  // yields the empty string.
  if (!basic_url_parse(value, url, State::Hostname)) return failure("hostname", value);
  return url.has_host() ? std::move(url.host) : std::string();
}

Expected<std::string> canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  // Only the character set is checked, not the address structure, and ASCII upper case is folded,
  // so "[::ABCD]" becomes "[::abcd]".
  for (char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') return failure("IPv6 hostname", value);
    result += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return result;
}

Expected<std::string> canonicalize_port(std::string_view value,
                                        std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  UrlRecord url;
  // The scheme lets the port state drop a port equal to that scheme's default, so ("443", "https")
  // leaves url.port empty and returns "".
  if (protocol) url.scheme = std::string(*protocol);
  if (!basic_url_parse(value, url, State::Port)) return failure("port", value);
  return url.port ? std::to_string(*url.port) : std::string();
}

Expected<std::string> canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // A relative path is parsed behind "/-" so that its first segment is not
  // taken for a single or double dot segment, and that is cut off again.
  const bool leading_slash = value.front() == '/';
  // For "..", the parser sees "/-..", whose segment "-.." is not a dot segment, so the path "/-.."
  // comes back as ".." once the "/-" is cut; "foo/bar" likewise returns "foo/bar".
  std::string modified = leading_slash ? "" : "/-";
  modified += value;
  UrlRecord url = dummy_url();
  // Cleared so that the parsed segments replace the dummy's "/" instead of being appended after
  // it.
  url.path.clear();
  if (!basic_url_parse(modified, url, State::PathStart)) return failure("pathname", value);
  std::string result = url.path;
  // The min keeps the erase within bounds if the path came back shorter than the two added
  // characters.
  if (!leading_slash) result.erase(0, std::min<std::size_t>(2, result.size()));
  return result;
}

Expected<std::string> canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url;
  // Marks the record as having an opaque path, which the OpaquePath state writes into.
  url.opaque_path = true;
  if (!basic_url_parse(value, url, State::OpaquePath)) return failure("pathname", value);
  return std::move(url.path);
}

Expected<std::string> canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url = dummy_url();
  // A present but empty query lets the Query state append to it; value_or covers a query that ends
  // up absent.
  url.query = "";
  if (!basic_url_parse(value, url, State::Query)) return failure("search", value);
  return url.query.value_or("");
}

Expected<std::string> canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  UrlRecord url = dummy_url();
  // As with search, a present but empty fragment is what the Fragment state appends to.
  url.fragment = "";
  if (!basic_url_parse(value, url, State::Fragment)) return failure("hash", value);
  return url.fragment.value_or("");
}

}  // namespace zentario::url::pattern
