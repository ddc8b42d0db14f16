/*
 * Decides which grants of one command cover one call. A denial whose context matches the caller's
 * origin ends the lookup with nullopt, whatever the labels. Otherwise an allowed grant is kept
 * when its context matches the origin and one of its glob lists matches the caller's web view or
 * window label. Local and remote contexts never cross: a local context needs a local origin, and a
 * remote one needs a page address and a pattern that matches it.
 */
#include "bridge/access_resolver.h"

#include <algorithm>
#include <string>

#include "bridge/glob.h"
#include "url/remote_pattern.h"

namespace zentario::bridge {
namespace {

bool context_matches(const config::ExecutionContext& context, const Origin& origin) {
  if (context.kind == config::ExecutionContextKind::Local) return origin.local();
  // A remote context fails for a local page, for a page without an address and for a grant without
  // a remote pattern.
  if (origin.local() || !origin.address || !context.remote) return false;
  return remote_pattern_matches(*context.remote, *origin.address);
}

bool any_label_matches(const std::vector<std::string>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return glob_matches(pattern, label); });
}

}  // namespace

std::optional<std::vector<config::Grant>> resolve_access(const config::AccessList& list,
                                                         std::string_view command,
                                                         std::string_view window_label,
                                                         std::string_view webview_label,
                                                         const Origin& origin) {
  const std::string key(command);
  if (const auto denied = list.denied.find(key); denied != list.denied.end()) {
    for (const config::Grant& grant : denied->second) {
      // Labels play no part in a denial; a matching context alone is enough to refuse.
      if (context_matches(grant.context, origin)) return std::nullopt;
    }
  }
  const auto allowed = list.allowed.find(key);
  if (allowed == list.allowed.end()) return std::nullopt;

  std::vector<config::Grant> kept;
  for (const config::Grant& grant : allowed->second) {
    if (!context_matches(grant.context, origin)) continue;
    // Either list is enough. An empty list never matches, because any_of over nothing is false.
    if (any_label_matches(grant.webview_labels, webview_label) ||
        any_label_matches(grant.window_labels, window_label)) {
      kept.push_back(grant);
    }
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

bool remote_pattern_matches(const config::RemoteAddressPattern& pattern, const url::Url& page) {
  // A pattern that holds no parsed value never matches any page.
  return pattern.pattern && url::remote_pattern_matches(*pattern.pattern, page.href());
}

}  // namespace zentario::bridge
