/*
 * Picks the application identifier for toasts, giving none when the executable runs from a
 * \target\debug or \target\release folder.
 */
#include "notifications/toast_identity.h"

namespace zentario::notifications {

std::optional<std::string> toast_identity(std::string_view executable_folder,
                                          std::string_view application_identifier) {
  if (executable_folder.ends_with("\\target\\debug") ||
      executable_folder.ends_with("\\target\\release")) {
    return std::nullopt;
  }
  return std::string(application_identifier);
}

}  // namespace zentario::notifications
