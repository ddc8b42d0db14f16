#include "bridge/origin.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "bridge/protocol.h"

namespace zentario::bridge {
namespace {

constexpr std::string_view kLocalhostSuffix = ".localhost";

bool is_domain(const url::Url& address) { return address.host_kind() == url::HostKind::Domain; }

}  // namespace

OriginClassifier::OriginClassifier(url::Url front_end, std::vector<std::string> custom_schemes)
    : front_end_(std::move(front_end)), custom_schemes_(std::move(custom_schemes)) {}

Origin OriginClassifier::classify(const url::Url& page) const {
  // The program's built-in content is served over http(s) on the reserved
  // "<internal scheme>.localhost" host; https pages talk to its https form.
  const std::string_view internal_scheme = page.scheme() == "https" ? "https" : "http";
  const std::string internal_host =
      std::string(protocol::kInternalScheme) + std::string(kLocalhostSuffix);
  if (page.scheme() == internal_scheme && is_domain(page) && page.host() == internal_host) {
    return {OriginKind::Local, std::nullopt};
  }

  // Relative to the application address: same scheme, host and port.
  if (!front_end_.has_opaque_path() && page.same_scheme_host_port(front_end_)) {
    return {OriginKind::Local, std::nullopt};
  }

  // "<custom scheme>.localhost" for a scheme the application registered.
  const std::string host = page.host();
  if (page.scheme() == internal_scheme && is_domain(page) &&
      host.size() > kLocalhostSuffix.size() && host.ends_with(kLocalhostSuffix)) {
    const std::string_view name =
        std::string_view(host).substr(0, host.size() - kLocalhostSuffix.size());
    if (std::find(custom_schemes_.begin(), custom_schemes_.end(), name) != custom_schemes_.end()) {
      return {OriginKind::Local, std::nullopt};
    }
  }

  return {OriginKind::Remote, page};
}

}  // namespace zentario::bridge
