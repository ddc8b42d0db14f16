// Filling the placeholders of a page script before it is installed.
#pragma once

#include <string>
#include <string_view>

namespace zentario::notifications {

// The script with every `placeholder` replaced by `value`.
std::string fill_placeholder(std::string_view script, std::string_view placeholder,
                             std::string_view value);

// The notification page script with __TEMPLATE_windows__ filled: "true" makes
// the page take permission as granted without asking the host.
std::string fill_windows_placeholder(std::string_view script, bool windows);

}  // namespace zentario::notifications
