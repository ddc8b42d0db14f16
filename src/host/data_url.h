// data: URLs for bytes the program carries (the built-in page's icon).
#pragma once

#include <string>
#include <string_view>

namespace zentario::host {

// RFC 4648 base64 with padding.
std::string base64_encode(std::string_view bytes);

// "data:<media_type>;base64,<bytes in base64>".
std::string data_url(std::string_view media_type, std::string_view bytes);

}  // namespace zentario::host
