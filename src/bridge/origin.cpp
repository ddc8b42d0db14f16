/*
 * Decides whether a calling page is local by comparing its scheme, host and port with the
 * application address and with the program's own content origins. Any other page is remote and
 * keeps its address.
 */
#include "bridge/origin.h"

#include <utility>

#include "bridge/protocol.h"

namespace zentario::bridge {

std::vector<url::Url> own_content_origins(const std::vector<std::string>& custom_schemes) {
  std::vector<url::Url> origins;
#ifdef _WIN32
  std::vector<std::string> names{std::string(protocol::kInternalScheme)};
  names.insert(names.end(), custom_schemes.begin(), custom_schemes.end());
  for (const std::string& name : names) {
    if (auto origin = url::Url::parse("http://" + name + ".localhost/")) {
      origins.push_back(std::move(*origin));
    }
  }
#else
  (void)custom_schemes;
#endif
  return origins;
}

OriginClassifier::OriginClassifier(url::Url front_end, std::vector<url::Url> own_content)
    : front_end_(std::move(front_end)), own_content_(std::move(own_content)) {}

Origin OriginClassifier::classify(const url::Url& page) const {
  // Relative to the application address: same scheme, host and port.
  if (!front_end_.has_opaque_path() && page.same_scheme_host_port(front_end_)) {
    return {OriginKind::Local, std::nullopt};
  }
  for (const url::Url& own : own_content_) {
    // The match is exact on scheme, host and port, so another port on the same localhost name
    // stays remote.
    if (page.same_scheme_host_port(own)) return {OriginKind::Local, std::nullopt};
  }
  return {OriginKind::Remote, page};
}

}  // namespace zentario::bridge
