/*
 * Url wraps a parsed URL record together with its serialised href. The href is computed once,
 * right after the record is complete, on each construction path: parsing with or without a base,
 * or from_record. No member changes record_ afterwards, so href_ keeps matching it and is returned
 * by reference. The component getters read the record directly, and the JavaScript-style getters
 * add ':', '?', '#' or port text on top. Equality compares hrefs only.
 */
#include "url/url.h"

#include "url/url_parser.h"

namespace zentario::url {

// The record is parsed where it stays, and the href serialised beside it.
std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  // A failed parse may leave partial fields, which are discarded together with the optional.
  std::optional<Url> url(Url{});
  if (!basic_url_parse_into(input, base ? &base->record_ : nullptr, url->record_))
    return std::nullopt;
  url->href_ = url->record_.serialize();
  return url;
}

// The base string is parsed on its own first. An unparseable base fails the whole parse, even when
// `input` is absolute.
std::optional<Url> Url::parse(std::string_view input, std::string_view base) {
  UrlRecord base_record;
  if (!basic_url_parse_into(base, nullptr, base_record)) return std::nullopt;
  std::optional<Url> url(Url{});
  if (!basic_url_parse_into(input, &base_record, url->record_)) return std::nullopt;
  url->href_ = url->record_.serialize();
  return url;
}

Url Url::from_record(UrlRecord record) {
  Url url;
  // Serialised before the move, since the move leaves `record` with unspecified contents.
  url.href_ = record.serialize();
  url.record_ = std::move(record);
  return url;
}

const std::string& Url::href() const { return href_; }
std::string_view Url::scheme() const { return record_.scheme; }
std::string_view Url::username() const { return record_.username; }
std::string_view Url::password() const { return record_.password; }
HostKind Url::host_kind() const { return record_.host_kind; }
std::string Url::host() const { return record_.host; }
std::optional<std::uint16_t> Url::port() const { return record_.port; }
std::string Url::path() const { return record_.path; }
bool Url::has_opaque_path() const { return record_.opaque_path; }
bool Url::is_special() const { return record_.is_special(); }

std::optional<std::string_view> Url::query() const {
  if (!record_.query) return std::nullopt;
  return std::string_view(*record_.query);
}

std::optional<std::string_view> Url::fragment() const {
  if (!record_.fragment) return std::nullopt;
  return std::string_view(*record_.fragment);
}

std::string Url::protocol() const { return record_.scheme + ":"; }

std::string Url::js_host() const {
  if (!record_.has_host()) return {};
  if (!record_.port) return record_.host;
  std::string out = record_.host;
  out.push_back(':');
  out += std::to_string(*record_.port);
  return out;
}

std::string Url::hostname() const { return record_.host; }

std::string Url::js_port() const { return record_.port ? std::to_string(*record_.port) : ""; }

std::string Url::pathname() const { return record_.path; }

std::string Url::search() const {
  if (!record_.query || record_.query->empty()) return {};
  std::string out(1, '?');
  out += *record_.query;
  return out;
}

std::string Url::hash() const {
  if (!record_.fragment || record_.fragment->empty()) return {};
  std::string out(1, '#');
  out += *record_.fragment;
  return out;
}

std::string Url::origin() const {
  const std::string& scheme = record_.scheme;
  if (scheme == "blob") {
    // The origin of the URL in the path, for http(s) ones; opaque otherwise.
    const auto inner = basic_url_parse(record_.path);
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) {
      return Url::from_record(*inner).origin();
    }
    return "null";
  }
  if (scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" ||
      scheme == "ftp") {
    std::string out = scheme + "://" + record_.host;
    if (record_.port) {
      out.push_back(':');
      out += std::to_string(*record_.port);
    }
    return out;
  }
  return "null";
}

// The host kind is compared too, so the same host text with different kinds does not count as the
// same.
bool Url::same_scheme_host_port(const Url& other) const {
  return record_.scheme == other.record_.scheme && record_.host_kind == other.record_.host_kind &&
         record_.host == other.record_.host && record_.port == other.record_.port;
}

}  // namespace zentario::url
