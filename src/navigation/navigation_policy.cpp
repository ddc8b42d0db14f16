#include "navigation/navigation_policy.h"

#include <array>

#include "navigation/hand_off.h"

namespace zentario::navigation {
namespace {

using host::NavigationDecision;
using host::NavigationVerdict;

constexpr std::string_view kExternalOpenScheme = "zentario-open";
constexpr std::array<std::string_view, 3> kInPageSchemes = {"about", "blob", "data"};

bool is_in_page_scheme(std::string_view scheme) {
  for (const auto s : kInPageSchemes) {
    if (scheme == s) return true;
  }
  return false;
}

// An external-open request's target leaves the window only when it parses on
// its own as an address of a hand-off scheme, and then in its hand-off form,
// never as the page wrote it. Always cancels.
NavigationVerdict cancel_and_hand_off(std::string_view text) {
  NavigationVerdict verdict{NavigationDecision::Cancel, {}};
  if (const auto address = url::Url::parse(text)) {
    verdict.hand_off = navigation::hand_off_text(*address);
  }
  return verdict;
}

}  // namespace

std::string external_open_target(std::string_view request_text) {
  while (request_text.substr(0, NavigationPolicy::kExternalOpenPrefix.size()) ==
         NavigationPolicy::kExternalOpenPrefix) {
    request_text.remove_prefix(NavigationPolicy::kExternalOpenPrefix.size());
  }
  return url::utf8_decode_lossy(url::percent_decode(request_text));
}

NavigationPolicy::NavigationPolicy(const url::Url& application_address,
                                   std::string_view supabase_suffix)
    : supabase_suffix_(supabase_suffix) {
  // An IP address never matches, so an application address with one allows
  // no host of its own.
  if (application_address.host_kind() == url::HostKind::Domain)
    application_host_ = application_address.host();
}

bool NavigationPolicy::is_allowed_host(const url::Url& target) const {
  if (target.scheme() != "https" || target.host_kind() != url::HostKind::Domain) return false;
  const std::string host = target.host();
  if (!application_host_.empty() && host == application_host_) return true;
  // A project host is one or more labels followed by the suffix: the suffix's
  // domain alone (".supabase.co" with an empty label before it, or
  // "supabase.co") is none.
  if (supabase_suffix_.empty() || host.size() <= supabase_suffix_.size()) return false;
  const std::string_view labels =
      std::string_view(host).substr(0, host.size() - supabase_suffix_.size());
  return std::string_view(host).substr(labels.size()) == supabase_suffix_ &&
         labels.front() != '.' && labels.back() != '.' &&
         labels.find("..") == std::string_view::npos;
}

NavigationVerdict NavigationPolicy::decide_new_window(std::string_view address) const {
  return cancel_and_hand_off(address);
}

NavigationVerdict NavigationPolicy::decide(const url::Url& target) const {
  if (target.scheme() == kExternalOpenScheme) {
    return cancel_and_hand_off(external_open_target(target.href()));
  }
  if (is_in_page_scheme(target.scheme())) return {NavigationDecision::Allow, {}};
  if (is_allowed_host(target)) return {NavigationDecision::Allow, {}};
  return {NavigationDecision::Cancel, navigation::hand_off_text(target)};
}

}  // namespace zentario::navigation
