// Comparing secrets without leaking through timing where they differ.
#pragma once

#include <string_view>

namespace zentario::bridge {

// True when a and b are the same text. The time taken depends only on the
// lengths, never on the position of the first difference.
bool constant_time_equals(std::string_view a, std::string_view b);

}  // namespace zentario::bridge
