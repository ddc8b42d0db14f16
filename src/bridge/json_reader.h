// Reading JSON that comes from a page: bounded in size and nesting depth, so
// no request can exhaust the host's memory or stack later on.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/expected.h"
#include "host/web_view.h"

namespace zentario::bridge {

inline constexpr std::size_t kMaxJsonDepth = 512;
// Larger request bodies and messages are refused before they are read.
inline constexpr std::size_t kMaxPayloadBytes = host::kMaxRequestBodyBytes;

// The text with every "\uXXXX" escape of a lone UTF-16 surrogate (one not
// part of a high-low pair) inside JSON strings replaced by "\ufffd"; nullopt
// when there is none.
std::optional<std::string> replace_lone_surrogates(std::string_view text);

// The value, or the reader's error text (without the library's error code).
Expected<nlohmann::json> read_json(std::string_view text);

}  // namespace zentario::bridge
