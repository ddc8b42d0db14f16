#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "base/os_random.h"

namespace zentario {

Expected<void> fill_from_os_random(std::span<std::uint8_t> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    // Blocks only until the kernel's pool is first initialised, early at boot.
    const ssize_t got = getrandom(buffer.data() + filled, buffer.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(std::string("getrandom failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
  return {};
}

}  // namespace zentario
