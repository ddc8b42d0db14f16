// The WHATWG URL Standard's building blocks (https://url.spec.whatwg.org/):
// the basic URL parser with its state override, the host parser, domain to
// ASCII and the percent-encode sets. Url (url.h) is the everyday surface; these
// are for code that needs the standard's steps themselves, such as URL Pattern
// canonicalisation.
//
// All text in and out is UTF-8. Input that is not valid UTF-8 is decoded as the
// Encoding Standard does (each maximal invalid subpart becomes U+FFFD).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/url_record.h"

namespace zentario::url {

// The basic URL parser's states, in the standard's names.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileHost,
  FileSlash,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The basic URL parser without a URL or state override: strips leading and
// trailing C0 controls and spaces, removes tabs and newlines, and parses against
// `base` (may be null). Returns nullopt on failure.
std::optional<UrlRecord> basic_url_parse(std::string_view input, const UrlRecord* base = nullptr);
// The same, filling `url` (a fresh record) in place; false on failure.
bool basic_url_parse_into(std::string_view input, const UrlRecord* base, UrlRecord& url);

// The basic URL parser given `url` and a state override, as the URL setters and
// URL Pattern canonicalisation run it: only tabs and newlines are removed (no
// trimming), and `url` is modified in place. Returns false when the standard
// returns failure; `url` is then left as it was. Returns true otherwise, also
// where the standard just returns without changing anything (for example a
// scheme change that is not allowed).
bool basic_url_parse(std::string_view input, UrlRecord& url, State state_override,
                     const UrlRecord* base = nullptr);

// The username and password setters' steps ("set the username/password"):
// percent-encode with the userinfo set and store. They do not check whether the
// URL may have credentials; callers do that when they need it.
void set_username(UrlRecord& url, std::string_view username);
void set_password(UrlRecord& url, std::string_view password);

// The host parser. `is_opaque` true parses an opaque host (non-special
// schemes); false a domain, IPv4 or IPv6 host (special schemes). The input may
// still be percent-encoded. Returns nullopt on failure.
std::optional<Host> parse_host(std::string_view input, bool is_opaque);

// Domain to ASCII with beStrict false (UTS #46 ToASCII with CheckHyphens false,
// CheckBidi true, CheckJoiners true, UseSTD3ASCIIRules false, nontransitional
// processing, VerifyDnsLength false), followed by the empty-result check.
// The input is an already percent-decoded domain. Returns nullopt on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

// The percent-encode sets of the standard.
enum class PercentEncodeSet {
  C0Control,
  Fragment,
  Query,
  SpecialQuery,
  Path,
  Userinfo,
  Component,
  FormUrlencoded,  // application/x-www-form-urlencoded
};

// Whether the ASCII byte `c` is in `set` (every byte >= 0x80 always is).
bool in_percent_encode_set(unsigned char c, PercentEncodeSet set);

// UTF-8 percent-encodes every code point of `input` that is in `set` ("%XX",
// upper-case hex, one per byte). With `space_as_plus`, U+0020 becomes "+"
// (the application/x-www-form-urlencoded serialiser).
std::string percent_encode(std::string_view input, PercentEncodeSet set,
                           bool space_as_plus = false);
// The same, appending to `out`.
void percent_encode_append(std::string& out, std::string_view input, PercentEncodeSet set,
                           bool space_as_plus = false);

// The host serialiser for an IPv4 address (dotted decimal) and an IPv6 address
// (compressed, without brackets), for callers that build hosts themselves.
std::string serialize_ipv4(std::uint32_t address);
std::string serialize_ipv6(const std::uint16_t (&pieces)[8]);

}  // namespace zentario::url
