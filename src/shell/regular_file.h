// Reads a file a page names. Only regular files are read, and only up to a
// size limit: a device such as /dev/zero never ends, and a named pipe would
// block the reader until some other program writes to it.
#pragma once

#include <cstdint>
#include <string>

#include "base/expected.h"

namespace zentario::shell {

// The whole file (path in UTF-8), or an error text naming the path.
Expected<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes);

}  // namespace zentario::shell
