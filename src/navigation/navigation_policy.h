// The main window's navigation policy: which top-level navigations stay in
// the window and which addresses leave it for the user's browser, mail
// program or telephony handler. Pure: deciding has no side effects, the host
// cancels the navigation and hands the verdict's address to the external
// opener itself.
//
// Wiring (application assembly):
//   NavigationPolicy policy(config.frontend_address(), config::build::kSupabaseHostSuffix);
//   hooks.navigation = [policy](const url::Url& target) { return policy.decide(target); };
//   hooks.hand_off = [opener](const std::string& target) { (void)opener->open(target); };
#pragma once

#include <string>
#include <string_view>

#include "host/web_view.h"
#include "url/url.h"

namespace zentario::navigation {

class NavigationPolicy {
 public:
  // The prefix of an external-open request: the page asks the host to open
  // an address outside the window by navigating to the prefix followed by the
  // address, encoded as encodeURIComponent does.
  static constexpr std::string_view kExternalOpenPrefix = "zentario-open:";

  // `application_address`'s host is the one host allowed besides the Supabase
  // project hosts, which are the hosts ending in `supabase_suffix` (a domain
  // with its leading dot, such as ".supabase.co").
  NavigationPolicy(const url::Url& application_address, std::string_view supabase_suffix);

  // The verdict for a top-level navigation to `target`, by these rules in order:
  // 1. an external-open request is cancelled, its decoded target handed on;
  // 2. about:, blob: and data: addresses are allowed;
  // 3. https on the application host or on a Supabase project host is allowed;
  // 4. anything else is cancelled and handed on.
  // Only absolute addresses of the hand-off schemes (navigation/hand_off.h)
  // are ever handed on, in their hand-off form.
  host::NavigationVerdict decide(const url::Url& target) const;

  // The verdict for an address the user asked to see in a new window (the
  // right-click menu's "Open Link in New Window"): the window has one page,
  // so it goes where a link asking for a new window goes, as an external-open
  // request's target: always cancelled, handed on in its hand-off form when
  // it is an absolute address of a hand-off scheme.
  host::NavigationVerdict decide_new_window(std::string_view address) const;

  // Whether `target` is an https address on a host the window may show.
  bool is_allowed_host(const url::Url& target) const;

 private:
  std::string application_host_;  // empty when the address's host is no domain
  std::string supabase_suffix_;
};

// The target of an external-open request, from the request address's full
// text: every leading prefix removed, then percent-decoded byte by byte, the
// bytes read as UTF-8 with each invalid sequence replaced by U+FFFD.
std::string external_open_target(std::string_view request_text);

}  // namespace zentario::navigation
