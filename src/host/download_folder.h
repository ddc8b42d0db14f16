// Where the save dialog for a download opens.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zentario::host {

// The desktop's Downloads folder where the desktop names one (freedesktop
// user-dirs) and it exists; else "Downloads" in the home folder where that
// exists (the name the desktop would have given it, there even when
// user-dirs.dirs is missing); else the home folder itself.
std::string download_start_folder(const std::optional<std::string>& configured,
                                  const std::string& home,
                                  const std::function<bool(const std::string&)>& is_folder);

}  // namespace zentario::host
