// The user's well-known folders, as the platform names them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentario::shell {

enum class KnownFolder {
  Home,
  Desktop,
  Documents,
  Downloads,
  Pictures,
  Music,
  Videos,
  Public,
  Templates,
  Temp,
  Data,       // per-user data (XDG_DATA_HOME, %APPDATA%)
  LocalData,  // per-user machine-local data (XDG_DATA_HOME, %LOCALAPPDATA%)
  Config,
  Cache,
  Runtime,
  Fonts,
  Executable,
};

// The folder's path, or nullopt where the platform has none (Runtime on
// Windows, a XDG user folder that is not configured, ...).
std::optional<std::string> known_folder_path(KnownFolder folder);

// The folder of the running executable.
std::optional<std::string> executable_folder();

}  // namespace zentario::shell
