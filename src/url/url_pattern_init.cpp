/*
 * Processes a URL Pattern dictionary: starting from the caller's defaults, it fills components
 * from the base URL where the dictionary gives neither that component nor any earlier one, then
 * overrides them with the components that are given. Per-component helpers strip a separator
 * ("https:" to "https", "?q=1" to "q=1") and either keep the text as pattern syntax or
 * canonicalise it as a URL component. Values inherited from the base pass through from_base, which
 * escapes them in pattern mode. The protocol is settled before port and pathname, because those
 * two are canonicalised by the resulting protocol.
 */
#include "url/url_pattern_init.h"

#include "url/pattern_canonicalize.h"
#include "url/pattern_escape.h"
#include "url/url.h"

namespace zentario::url::pattern {
namespace {

Expected<std::string> process_protocol(std::string_view value, InitType type) {
  // Only one trailing colon is stripped: "a::" becomes "a:".
  if (!value.empty() && value.back() == ':') value.remove_suffix(1);
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_protocol(value);
}

Expected<std::string> process_username(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_username(value);
}

Expected<std::string> process_password(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_password(value);
}

Expected<std::string> process_hostname(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_hostname(value);
}

Expected<std::string> process_port(std::string_view value, std::string_view protocol,
                                   InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_port(value, protocol);
}

Expected<std::string> process_pathname(std::string_view value, std::string_view protocol,
                                       InitType type) {
  if (type == InitType::Pattern) return std::string(value);
  // An empty protocol is treated like a special one, so its pathname is canonicalised as a
  // "/"-separated path.
  if (protocol.empty() || is_special_scheme(protocol)) return canonicalize_pathname(value);
  return canonicalize_opaque_pathname(value);
}

Expected<std::string> process_search(std::string_view value, InitType type) {
  if (!value.empty() && value.front() == '?') value.remove_prefix(1);
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_search(value);
}

Expected<std::string> process_hash(std::string_view value, InitType type) {
  if (!value.empty() && value.front() == '#') value.remove_prefix(1);
  if (type == InitType::Pattern) return std::string(value);
  return canonicalize_hash(value);
}

// A value taken from the base URL is literal text: in a pattern it is escaped.
std::string from_base(std::string_view value, InitType type) {
  if (type == InitType::Pattern) return escape_pattern_string(value);
  return std::string(value);
}

// In pattern mode, "\\/" and "{/" also count as absolute, since their first literal character is
// "/"; in URL mode only a leading "/" does.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// Stores a processed value or passes the failure on.
bool assign(std::optional<std::string>& target, Expected<std::string> value, Error& error) {
  if (!value) {
    error = make_error(value.error());
    return false;
  }
  target = std::move(value.value());
  return true;
}

}  // namespace

Expected<UrlPatternInit> process_init(const UrlPatternInit& init, InitType type,
                                      const UrlPatternInit& defaults) {
  UrlPatternInit result = defaults;
  // The result never carries a base URL, even when the defaults do.
  result.base_url.reset();
  Error error;

  std::optional<Url> base;
  if (init.base_url) {
    base = Url::parse(*init.base_url);
    // An invalid base is an error that ends processing, whichever mode is used.
    if (!base) return make_error("invalid base URL '" + *init.base_url + "'");
    const UrlRecord& b = base->record();
    const bool has_protocol = init.protocol.has_value();
    const bool has_hostname = init.hostname.has_value();
    const bool has_port = init.port.has_value();
    const bool has_pathname = init.pathname.has_value();
    const bool has_search = init.search.has_value();
    if (!has_protocol &&
        !assign(result.protocol, process_protocol(from_base(b.scheme, type), type), error)) {
      return error;
    }
    // Patterns never take credentials from their base URL.
    if (type != InitType::Pattern && !has_protocol && !has_hostname && !has_port &&
        !init.username &&
        !assign(result.username, process_username(from_base(b.username, type), type), error)) {
      return error;
    }
    if (type != InitType::Pattern && !has_protocol && !has_hostname && !has_port &&
        !init.username && !init.password &&
        !assign(result.password, process_password(from_base(b.password, type), type), error)) {
      return error;
    }
    if (!has_protocol && !has_hostname &&
        !assign(result.hostname, process_hostname(from_base(b.host, type), type), error)) {
      return error;
    }
    if (!has_protocol && !has_hostname && !has_port) {
      // The port is stored without process_port; a record's port is already never its scheme's
      // default.
      result.port = b.port ? std::to_string(*b.port) : "";  // digits need no escaping
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname &&
        !assign(result.pathname,
                process_pathname(from_base(b.path, type), result.protocol.value_or(""), type),
                error)) {
      return error;
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search &&
        !assign(result.search, process_search(from_base(b.query.value_or(""), type), type),
                error)) {
      return error;
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search && !init.hash &&
        !assign(result.hash, process_hash(from_base(b.fragment.value_or(""), type), type), error)) {
      return error;
    }
  }

  // Given components are processed after the base step, so they override anything inherited.
  if (init.protocol && !assign(result.protocol, process_protocol(*init.protocol, type), error)) {
    return error;
  }
  if (init.username && !assign(result.username, process_username(*init.username, type), error)) {
    return error;
  }
  if (init.password && !assign(result.password, process_password(*init.password, type), error)) {
    return error;
  }
  if (init.hostname && !assign(result.hostname, process_hostname(*init.hostname, type), error)) {
    return error;
  }
  // The port is canonicalised using the final protocol, whether given or inherited.
  if (init.port &&
      !assign(result.port, process_port(*init.port, result.protocol.value_or(""), type), error)) {
    return error;
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative pathname is resolved against the base path's directory: base path "/a/b" and
    // pathname "c" give "/a/" + "c" = "/a/c". An opaque base path, or one with no "/", leaves the
    // pathname unchanged.
    if (base && !base->record().opaque_path && !is_absolute_pathname(pathname, type)) {
      const std::string base_path = from_base(base->record().path, type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (!assign(result.pathname, process_pathname(pathname, result.protocol.value_or(""), type),
                error)) {
      return error;
    }
  }
  if (init.search && !assign(result.search, process_search(*init.search, type), error)) {
    return error;
  }
  if (init.hash && !assign(result.hash, process_hash(*init.hash, type), error)) {
    return error;
  }
  return result;
}

}  // namespace zentario::url::pattern
