/*
 * Classifies schemes and serialises a URL record. The scheme helpers switch on length first, so
 * each lookup compares against at most two literals. serialize writes the scheme, then the
 * authority when the host is not null, then path, query and fragment.
 */
#include "url/url_record.h"

namespace zentario::url {

bool is_special_scheme(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws";
    case 3:
      return scheme == "ftp" || scheme == "wss";
    case 4:
      return scheme == "http" || scheme == "file";
    case 5:
      return scheme == "https";
    default:
      return false;
  }
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      if (scheme == "ws") return 80;
      break;
    case 3:
      if (scheme == "wss") return 443;
      if (scheme == "ftp") return 21;
      break;
    case 4:
      if (scheme == "http") return 80;
      break;
    case 5:
      if (scheme == "https") return 443;
      break;
    default:
      break;
  }
  return std::nullopt;
}

bool UrlRecord::is_special() const { return is_special_scheme(scheme); }

bool UrlRecord::cannot_have_credentials_or_port() const {
  // A null or empty host, or the file scheme, rules out credentials and a port.
  return host_kind == HostKind::None || host_kind == HostKind::Empty || scheme == "file";
}

std::string UrlRecord::serialize(bool exclude_fragment) const {
  std::string out;
  out.reserve(scheme.size() + username.size() + password.size() + host.size() + path.size() +
              (query ? query->size() + 1 : 0) + (fragment ? fragment->size() + 1 : 0) + 16);
  out += scheme;
  out.push_back(':');
  if (has_host()) {
    out += "//";
    if (has_credentials()) {
      out += username;
      // The password and its ':' appear only when the password is not empty: username "u" with
      // password "" serialises as "u@".
      if (!password.empty()) {
        out.push_back(':');
        out += password;
      }
      out.push_back('@');
    }
    out += host;
    if (port) {
      out.push_back(':');
      out += std::to_string(*port);
    }
  } else if (!opaque_path && path.size() > 1 && path[0] == '/' && path[1] == '/') {
    // A path whose first segment is empty would read as an authority.
    out += "/.";
  }
  out += path;
  if (query) {
    out.push_back('?');
    out += *query;
  }
  if (!exclude_fragment && fragment) {
    out.push_back('#');
    out += *fragment;
  }
  return out;
}

}  // namespace zentario::url
