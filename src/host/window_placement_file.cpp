#include "host/window_placement_file.h"

#include <fstream>
#include <string>
#include <system_error>

namespace zentario::host {

namespace {
// A real file holds five short lines; anything much larger is not ours.
constexpr std::streamsize kLargestFile = 4096;
}  // namespace

std::optional<WindowPlacement> load_window_placement(const std::filesystem::path& profile_folder) {
  std::ifstream in(profile_folder / kWindowPlacementFileName, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(static_cast<std::size_t>(kLargestFile), '\0');
  in.read(text.data(), kLargestFile);
  text.resize(static_cast<std::size_t>(in.gcount()));
  return parse_window_placement(text);
}

void save_window_placement(const std::filesystem::path& profile_folder,
                           const WindowPlacement& placement) {
  const auto target = profile_folder / kWindowPlacementFileName;
  auto written = target;
  written += ".new";
  {
    std::ofstream out(written, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << serialize_window_placement(placement);
    if (!out.flush()) return;
  }
  std::error_code error;
  std::filesystem::rename(written, target, error);
  if (error) std::filesystem::remove(written, error);
}

}  // namespace zentario::host
