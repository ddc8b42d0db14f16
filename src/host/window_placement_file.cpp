#include "host/window_placement_file.h"

#include <cstddef>

#include "base/files.h"

namespace zentario::host {

namespace {
// A real file holds five short lines; anything much larger is not ours.
constexpr std::size_t kLargestFile = 4096;
}  // namespace

std::optional<WindowPlacement> load_window_placement(const std::string& profile_folder) {
  auto text =
      files::read_own_file(files::join(profile_folder, kWindowPlacementFileName), kLargestFile);
  if (!text) return std::nullopt;
  return parse_window_placement(*text);
}

void save_window_placement(const std::string& profile_folder, const WindowPlacement& placement) {
  files::replace(files::join(profile_folder, kWindowPlacementFileName),
                 serialize_window_placement(placement), ".new");
}

}  // namespace zentario::host
