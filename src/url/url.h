// Parsed URLs by the WHATWG URL Standard (https://url.spec.whatwg.org/).
// This is the surface the rest of the program uses; the parser, host parser,
// serialisers and percent-encoding live in their own files beside it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/url_record.h"

namespace zentario::url {

class Url {
 public:
  // The basic URL parser without state override. Input is bytes (UTF-8; invalid
  // sequences are decoded to U+FFFD). Returns nullopt on failure.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
  static std::optional<Url> parse(std::string_view input, std::string_view base);

  // The URL serialiser (href).
  const std::string& href() const;

  // Components in their parsed, serialised forms.
  std::string_view scheme() const;    // "https", without ':'
  std::string_view username() const;  // percent-encoded
  std::string_view password() const;  // percent-encoded
  HostKind host_kind() const;
  std::string host() const;                   // serialised host (IPv6 in brackets); empty when none
  std::optional<std::uint16_t> port() const;  // nullopt when absent or default
  std::string path() const;                   // serialised path (opaque path as is)
  bool has_opaque_path() const;
  std::optional<std::string_view> query() const;     // without '?'
  std::optional<std::string_view> fragment() const;  // without '#'
  bool is_special() const;

  // JavaScript URL object's getters, exactly as `new URL(...)` gives them.
  std::string protocol() const;  // "https:"
  std::string js_host() const;   // host[:port]
  std::string hostname() const;
  std::string js_port() const;  // "" or decimal
  std::string pathname() const;
  std::string search() const;  // "" or "?..."
  std::string hash() const;    // "" or "#..."

  // The ASCII serialisation of the URL's origin ("null" for opaque origins).
  std::string origin() const;
  // Same scheme, host and port (the test behind "can be written relative to").
  bool same_scheme_host_port(const Url& other) const;

  friend bool operator==(const Url& a, const Url& b) { return a.href() == b.href(); }

  // The URL record behind this URL, and a URL made from one (for code that
  // runs the parser's steps itself, see url_parser.h).
  const UrlRecord& record() const { return record_; }
  static Url from_record(UrlRecord record);

 private:
  Url() = default;
  UrlRecord record_;
  std::string href_;
};

// Percent-decoding on bytes: "%XX" with two hex digits becomes that byte, any
// other '%' stays; nothing else changes ('+' stays '+'). The result is bytes.
std::string percent_decode(std::string_view input);

// Bytes as UTF-8, each maximal invalid subpart replaced by U+FFFD
// (the Encoding Standard's UTF-8 decode without BOM handling).
std::string utf8_decode_lossy(std::string_view bytes);

}  // namespace zentario::url
