/*
 * Portable helpers on top of each platform's read: read_own_file turns any refusal into a logged
 * absence, and size_text formats limits for refusal texts.
 */
#include "base/files.h"

#include <utility>

#include "base/log.h"

namespace zentario::files {

std::optional<std::string> read_own_file(const std::string& path, std::size_t largest) {
  auto bytes = read(path, largest, Links::Refuse);
  if (!bytes) {
    log_line(bytes.error() + "; taken as absent");
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::string size_text(std::size_t bytes) {
  constexpr std::size_t kKiB = 1024;
  constexpr std::size_t kMiB = kKiB * kKiB;
  // Only the largest whole unit is used: 1048576 gives "1 MiB", 2048 gives "2 KiB", and 1536 is no
  // whole KiB, so it gives "1536 bytes".
  if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  if (bytes >= kKiB && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " KiB";
  return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace zentario::files
