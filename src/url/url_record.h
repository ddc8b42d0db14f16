// The URL record of the WHATWG URL Standard (https://url.spec.whatwg.org/#concept-url),
// as plain data. The parser fills it; Url wraps a finished one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zentario::url {

// The kind of a URL's host. None means the host is null.
enum class HostKind { None, Domain, IPv4, IPv6, Opaque, Empty };

// A parsed host in its serialised form: a domain or opaque host as is, an IPv4
// address in dotted decimal, an IPv6 address compressed and in brackets, and ""
// for the empty host.
struct Host {
  HostKind kind = HostKind::None;
  std::string text;
};

struct UrlRecord {
  std::string scheme;  // ASCII lower case, without ':'
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::None;  // None: the host is null
  std::string host;                     // serialised host (see Host)
  std::optional<std::uint16_t> port;    // never the scheme's default port
  // The path, serialised: for a list path, "/" + segment for each segment
  // ("" is the empty list, "/" the list of one empty segment); for an opaque
  // path, the opaque path itself.
  std::string path;
  bool opaque_path = false;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  bool is_special() const;
  bool has_host() const { return host_kind != HostKind::None; }
  bool has_credentials() const { return !username.empty() || !password.empty(); }
  // "Cannot have a username/password/port": null host, empty host, or file scheme.
  bool cannot_have_credentials_or_port() const;

  // The URL serialiser (href), optionally without the fragment.
  std::string serialize(bool exclude_fragment = false) const;

  friend bool operator==(const UrlRecord&, const UrlRecord&) = default;
};

// The special schemes: ftp, file, http, https, ws, wss.
bool is_special_scheme(std::string_view scheme);
// The default port of a special scheme (file and non-special schemes have none).
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace zentario::url
