// Under which identity a toast is posted.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zentario::notifications {

// The identifier Windows falls back to when a toast names none: that of
// Windows PowerShell, which every Windows has registered for toasts.
inline constexpr std::string_view kPowerShellToastIdentifier =
    "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

// The application identifier, or none for a development build: one run from a
// folder whose path ends in "\target\debug" or "\target\release", where the
// identifier is not registered with the desktop and its toasts would not show.
std::optional<std::string> toast_identity(std::string_view executable_folder,
                                          std::string_view application_identifier);

}  // namespace zentario::notifications
