// Bytes from the operating system's random generator, for secrets such as
// the invoke key. Implemented per platform (base/linux, base/windows).
#pragma once

#include <cstdint>
#include <span>

#include "base/expected.h"

namespace zentario {

// Fills the whole buffer or fails with the system's error text.
Expected<void> fill_from_os_random(std::span<std::uint8_t> buffer);

}  // namespace zentario
