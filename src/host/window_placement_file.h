// The main window's placement, kept in a small text file in the profile
// folder between starts.
#pragma once

#include <optional>
#include <string>

#include "host/window_placement.h"

namespace zentario::host {

inline constexpr char kWindowPlacementFileName[] = "window-placement";

// Nothing when the file is missing, unreadable or damaged. The folder is a
// UTF-8 path.
std::optional<WindowPlacement> load_window_placement(const std::string& profile_folder);

// Best effort, at the window's close: a failure leaves the previous file (or
// none) and the next start opens as it would have anyway. Written beside and
// renamed over, so a crash mid-write never leaves half a file.
void save_window_placement(const std::string& profile_folder, const WindowPlacement& placement);

}  // namespace zentario::host
