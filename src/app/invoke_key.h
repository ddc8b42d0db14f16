// The invoke key: a fresh secret at every start that the page scripts carry
// with each command call, so only scripts the host installed can call it.
#pragma once

#include <string>

#include "base/expected.h"

namespace zentario {

inline constexpr std::size_t kInvokeKeyBytes = 16;
inline constexpr std::size_t kInvokeKeyLength = 20;  // Z85 of 16 bytes

// 16 bytes of the operating system's random generator, Z85-encoded.
Expected<std::string> make_invoke_key();

}  // namespace zentario
