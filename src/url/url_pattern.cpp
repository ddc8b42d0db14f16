/*
 * Compiles a URL pattern, from a constructor string or a component dictionary, into eight compiled
 * components kept in the fixed order protocol, username, password, hostname, port, pathname,
 * search, hash, and matches URLs against them. The string form of compile parses the text into a
 * dictionary and hands it to the dictionary form, which fills absent components with "*", drops a
 * special scheme's default port and compiles each component with its own canonicalising callback
 * and options. test and exec reduce their input to eight strings through component_inputs, in the
 * same order, and match component i against string i. That shared index order ties components_,
 * the accessors and the exec result slots together.
 */
#include "url/url_pattern.h"

#include "url/constructor_string_parser.h"
#include "url/pattern_canonicalize.h"
#include "url/url.h"

namespace zentario::url {
namespace {

using pattern::Component;
using pattern::PatternOptions;

// "[" (possibly escaped or after "{") opens an IPv6 address.
bool hostname_pattern_is_ipv6_address(std::string_view input) {
  // A one-character input returns false here, even "[", before the first character is looked at.
  if (input.size() < 2) return false;
  if (input[0] == '[') return true;
  return (input[0] == '{' || input[0] == '\\') && input[1] == '[';
}

// Runs the compiled protocol expression against each special scheme and stops at the first match;
// an evaluation error for a scheme counts as no match rather than failing the compile.
bool protocol_matches_special_scheme(const Component& protocol) {
  for (const char* scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    const auto matched = protocol.regex.test(scheme);
    if (matched.ok() && matched.value()) return true;
  }
  return false;
}

// Absent stays absent; present text is decoded again so invalid UTF-8 turns into U+FFFD before any
// parser sees it.
std::optional<std::string> lossy(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return utf8_decode_lossy(*text);
}

UrlPatternInit decode_lossy(const UrlPatternInit& init) {
  return UrlPatternInit{lossy(init.protocol), lossy(init.username), lossy(init.password),
                        lossy(init.hostname), lossy(init.port),     lossy(init.pathname),
                        lossy(init.search),   lossy(init.hash),     lossy(init.base_url)};
}

}  // namespace

Expected<UrlPattern> UrlPattern::compile(std::string_view constructor_string,
                                         std::optional<std::string_view> base,
                                         UrlPatternOptions options) {
  const std::string input = utf8_decode_lossy(constructor_string);
  auto init = pattern::parse_constructor_string(input);
  if (!init) return make_error(init.error());
  if (!base && !init->protocol) {
    return make_error("a relative URL pattern needs a base URL: '" + input + "'");
  }
  if (base) init->base_url = std::string(*base);
  return compile(init.value(), options);
}

Expected<UrlPattern> UrlPattern::compile(const UrlPatternInit& raw_init,
                                         UrlPatternOptions options) {
  // The dictionary form is public too, so it decodes for itself rather than trusting that the
  // string form already did.
  const UrlPatternInit init = decode_lossy(raw_init);
  // Empty defaults leave components that are neither given nor inherited as nullopt, which the
  // loop below turns into "*".
  auto processed = pattern::process_init(init, pattern::InitType::Pattern, {});
  if (!processed) return make_error(processed.error());
  UrlPatternInit& p = processed.value();
  for (auto* component : {&p.protocol, &p.username, &p.password, &p.hostname, &p.port, &p.pathname,
                          &p.search, &p.hash}) {
    if (!*component) *component = "*";
  }
  // Example: protocol "https" with port "443" gives port "", which matches a URL's null port,
  // since a record never holds the default port and component_inputs turns a null port into "". A
  // protocol pattern such as "http*" is not a special scheme, so its port stays as written.
  if (is_special_scheme(*p.protocol)) {
    const auto port = default_port(*p.protocol);
    if (port && *p.port == std::to_string(*port)) p.port = "";
  }

  const PatternOptions default_options{"", "", false};
  const PatternOptions hostname_options{".", "", false};
  // ignore_case reaches only the pathname, search and hash options; protocol, username, password,
  // hostname and port always compile case-sensitively.
  const PatternOptions compile_options{"", "", options.ignore_case};
  const PatternOptions pathname_options{"/", "/", options.ignore_case};

  Components components;
  components.reserve(8);
  // Appends the next component, in the order protocol ... hash.
  const auto compile_next = [&](const std::string& text, const pattern::EncodingCallback& encode,
                                const PatternOptions& component_options) -> Expected<void> {
    auto component = pattern::compile_component(text, encode, component_options);
    if (!component) return make_error(component.error());
    components.push_back(std::move(component.value()));
    return {};
  };
  // Wraps canonicalize_port so it is called with the value alone, without a protocol.
  const auto port_encoder = [](std::string_view value) {
    return pattern::canonicalize_port(value);
  };
  // The hostname canonicaliser is chosen from the pattern text: "[", "\\[" or "{[" at the start
  // selects the IPv6 one.
  const pattern::EncodingCallback hostname_encoder =
      hostname_pattern_is_ipv6_address(*p.hostname)
          ? pattern::EncodingCallback(pattern::canonicalize_ipv6_hostname)
          : pattern::EncodingCallback(pattern::canonicalize_hostname);

  // Each step runs only while the previous one succeeded, and the first error is returned after
  // the chain.
  Expected<void> step = compile_next(*p.protocol, pattern::canonicalize_protocol, default_options);
  if (step) step = compile_next(*p.username, pattern::canonicalize_username, default_options);
  if (step) step = compile_next(*p.password, pattern::canonicalize_password, default_options);
  if (step) step = compile_next(*p.hostname, hostname_encoder, hostname_options);
  if (step) step = compile_next(*p.port, port_encoder, default_options);
  if (step) {
    // components[0] is the protocol just compiled; if it can match any special scheme, the
    // pathname is compiled as a "/"-separated path, otherwise as an opaque path.
    if (protocol_matches_special_scheme(components[0])) {
      step = compile_next(*p.pathname, pattern::canonicalize_pathname, pathname_options);
    } else {
      step = compile_next(*p.pathname, pattern::canonicalize_opaque_pathname, compile_options);
    }
  }
  if (step) step = compile_next(*p.search, pattern::canonicalize_search, compile_options);
  if (step) step = compile_next(*p.hash, pattern::canonicalize_hash, compile_options);
  if (!step) return make_error(step.error());
  return UrlPattern(std::move(components));
}

bool UrlPattern::has_regexp_groups() const {
  for (const auto& component : components_) {
    if (component.has_regexp_groups) return true;
  }
  return false;
}

Expected<std::optional<std::array<std::string, 8>>> UrlPattern::component_inputs(
    const UrlPatternInput& input) const {
  using Inputs = std::array<std::string, 8>;
  if (input.init) {
    // A dictionary given together with a base is an error, not a mismatch.
    if (input.base) return make_error("a dictionary input takes no separate base URL");
    // Every default is "", so each component of a successful result is set and the dereferences
    // below hold.
    const UrlPatternInit defaults{"", "", "", "", "", "", "", "", std::nullopt};
    auto applied =
        pattern::process_init(decode_lossy(*input.init), pattern::InitType::Url, defaults);
    // Any processing failure, such as an invalid base URL or a component that cannot be
    // canonicalised, means the input is no URL, so there is no match rather than an error.
    if (!applied) return std::optional<Inputs>();  // not a URL: no match
    const UrlPatternInit& a = applied.value();
    return std::optional<Inputs>(Inputs{*a.protocol, *a.username, *a.password, *a.hostname, *a.port,
                                        *a.pathname, *a.search, *a.hash});
  }
  std::optional<Url> url;
  // The base is parsed first; an invalid base makes the whole input no match.
  if (input.base) {
    const auto base = Url::parse(*input.base);
    if (!base) return std::optional<Inputs>();
    url = Url::parse(input.url.value_or(""), &*base);
  } else {
    url = Url::parse(input.url.value_or(""));
  }
  if (!url) return std::optional<Inputs>();
  const UrlRecord& r = url->record();
  // A null port, query or fragment becomes "", so these components compare as empty text.
  return std::optional<Inputs>(Inputs{r.scheme, r.username, r.password, r.host,
                                      r.port ? std::to_string(*r.port) : "", r.path,
                                      r.query.value_or(""), r.fragment.value_or("")});
}

Expected<bool> UrlPattern::test(const UrlPatternInput& input) const {
  auto inputs = component_inputs(input);
  if (!inputs) return make_error(inputs.error());
  if (!inputs.value()) return false;
  return test_components(*inputs.value());
}

// No parse is needed; the record maps to the eight strings exactly as component_inputs does.
Expected<bool> UrlPattern::test(const Url& url) const {
  const UrlRecord& r = url.record();
  return test_components({r.scheme, r.username, r.password, r.host,
                          r.port ? std::to_string(*r.port) : "", r.path, r.query.value_or(""),
                          r.fragment.value_or("")});
}

Expected<bool> UrlPattern::test_components(const std::array<std::string, 8>& inputs) const {
  // Stops at the first component that does not match; an evaluation error is returned at once.
  for (std::size_t i = 0; i < components_.size(); ++i) {
    auto matched = components_[i].regex.test(inputs[i]);
    if (!matched) return make_error(matched.error());
    if (!matched.value()) return false;
  }
  return true;
}

Expected<std::optional<UrlPatternResult>> UrlPattern::exec(const UrlPatternInput& input) const {
  auto inputs = component_inputs(input);
  if (!inputs) return make_error(inputs.error());
  if (!inputs.value()) return std::optional<UrlPatternResult>();
  UrlPatternResult result;
  pattern::ComponentResult* slots[] = {&result.protocol, &result.username, &result.password,
                                       &result.hostname, &result.port,     &result.pathname,
                                       &result.search,   &result.hash};
  for (std::size_t i = 0; i < components_.size(); ++i) {
    // A nullopt match means that component failed to match, so the whole result is no match;
    // slots[i] lines up with components_[i] by index.
    auto matched = pattern::match_component(components_[i], (*inputs.value())[i]);
    if (!matched) return make_error(matched.error());
    if (!matched.value()) return std::optional<UrlPatternResult>();
    *slots[i] = std::move(*matched.value());
  }
  return std::optional<UrlPatternResult>(std::move(result));
}

}  // namespace zentario::url
