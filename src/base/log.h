// The program's one diagnostic log: a line on standard error.
#pragma once

#include <string>
#include <string_view>

namespace zentario {

// Writes "zentario: <text>" and a line break to standard error as one write.
// The text may carry what a page, a file or the system sent: control
// characters (C0, DEL, C1), direction overrides and malformed UTF-8 become
// '?', and the text is cut after 300 bytes, so nothing can write escape
// sequences to a terminal or forge further lines. Never throws.
void log_line(std::string_view text) noexcept;

// The cleaned text log_line writes (without the prefix and line break).
std::string clean_log_text(std::string_view text);

}  // namespace zentario
