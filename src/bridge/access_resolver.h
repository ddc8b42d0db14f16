// Matching one call against the access list.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "bridge/origin.h"
#include "config/access_list.h"

namespace zentario::bridge {

// The grants of `command` that apply to the calling page and web view, in
// list order; nullopt when none does (or a denial applies).
std::optional<std::vector<config::Grant>> resolve_access(const config::AccessList& list,
                                                         std::string_view command,
                                                         std::string_view window_label,
                                                         std::string_view webview_label,
                                                         const Origin& origin);

// Whether a remote grant's pattern matches the page address (errors: no).
bool remote_pattern_matches(const config::RemoteAddressPattern& pattern, const url::Url& page);

}  // namespace zentario::bridge
