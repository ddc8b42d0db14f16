// Reading JSON that comes from a page: bounded in size and nesting depth, so
// no request can exhaust the host's memory or stack later on.
#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/expected.h"

namespace zentario::bridge {

inline constexpr std::size_t kMaxJsonDepth = 512;
// Larger request bodies and messages are refused before they are read.
inline constexpr std::size_t kMaxPayloadBytes = std::size_t{32} << 20;

// The value, or the reader's error text (without the library's error code).
Expected<nlohmann::json> read_json(std::string_view text);

}  // namespace zentario::bridge
