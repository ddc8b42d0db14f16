// Z85, the ZeroMQ Base-85 encoding (ZeroMQ RFC 32): printable text for bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zentario {

// RFC 32's alphabet: digit value i is kZ85Alphabet[i].
inline constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Each group of four bytes, read as a big-endian number, becomes five digits,
// most significant first. Z85 has no padding: nullopt unless the length is a
// multiple of four.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace zentario
