/*
 * Asks a window's navigation hook about an address and, on a refusal, cancels the navigation and
 * may hand the address on. Addresses that do not parse, and a missing hook, let the navigation go
 * ahead.
 */
#include "host/navigation_hand_off.h"

#include <optional>

#include "url/url.h"

namespace zentario::host {
namespace {

std::optional<NavigationVerdict> ask(const WebViewHooks& hooks, std::string_view address) {
  if (!hooks.navigation) return std::nullopt;
  const std::optional<url::Url> target = url::Url::parse(address);
  if (!target) return std::nullopt;
  return hooks.navigation(*target);
}

}  // namespace

bool cancel_refused_navigation(const WebViewHooks& hooks, std::string_view address,
                               const std::function<void()>& cancel) {
  const std::optional<NavigationVerdict> verdict = ask(hooks, address);
  if (!verdict || verdict->decision != NavigationDecision::Cancel) return false;
  if (cancel) cancel();
  // Cancel runs before the hand-off. An empty hand_off address, or no hand_off hook, skips the
  // hand-off, but the call still returns true.
  if (!verdict->hand_off.empty() && hooks.hand_off) hooks.hand_off(verdict->hand_off);
  return true;
}

bool navigation_refused(const WebViewHooks& hooks, std::string_view address) {
  const std::optional<NavigationVerdict> verdict = ask(hooks, address);
  return verdict && verdict->decision == NavigationDecision::Cancel;
}

}  // namespace zentario::host
