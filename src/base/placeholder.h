// Filling the placeholders of a page script before it is installed.
#pragma once

#include <string>
#include <string_view>

namespace zentario {

// The text with every occurrence of placeholder replaced by value; the
// inserted values are not searched again.
std::string fill_placeholder(std::string_view text, std::string_view placeholder,
                             std::string_view value);

}  // namespace zentario
