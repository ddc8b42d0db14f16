// Diagnostic lines that may carry page text.
#pragma once

#include <string_view>

namespace zentario::bridge {

// Writes "zentario: <text>" and a line break to standard error, with anything
// but printable ASCII shown as '?' and the text cut short, so that a page
// cannot write control sequences to the terminal. Never throws.
void log_diagnostic(std::string_view text) noexcept;

}  // namespace zentario::bridge
