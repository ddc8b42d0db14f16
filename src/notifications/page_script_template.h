// Filling the placeholders of a page script before it is installed.
#pragma once

#include <string>
#include <string_view>

namespace zentario::notifications {

// The notification page script with __TEMPLATE_windows__ filled: "true" makes
// the page take permission as granted without asking the host.
std::string fill_windows_placeholder(std::string_view script, bool windows);

}  // namespace zentario::notifications
