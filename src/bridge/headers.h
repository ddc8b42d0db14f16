// Header lookup by name, ignoring ASCII case as HTTP does.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/web_view.h"

namespace zentario::bridge {

bool ascii_iequals(std::string_view a, std::string_view b);

// The first header of that name, or nullopt.
std::optional<std::string_view> find_header(const host::Headers& headers, std::string_view name);

}  // namespace zentario::bridge
