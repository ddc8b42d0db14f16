// The user's answers to pages' permission requests (microphone, camera,
// location, ...), remembered per origin and capability in a small JSON file
// in the profile folder, and the rule that decides whether to ask at all.
// Deleting the file forgets every answer.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/expected.h"

namespace zentario::host {

class PermissionStore {
 public:
  // Reads `file` (a UTF-8 path); a missing, unreadable or malformed file
  // remembers nothing.
  explicit PermissionStore(std::string file);

  std::optional<bool> lookup(std::string_view origin, std::string_view capability) const;
  // Remembers the answer and writes the file at once (replacing it whole).
  Expected<void> remember(std::string_view origin, std::string_view capability, bool allowed);

  const std::string& file() const { return file_; }

 private:
  std::string file_;
  std::map<std::string, std::map<std::string, bool>, std::less<>> answers_;
};

enum class PermissionAnswer { Allow, Deny, Ask };

// The capability the page's own Notification API stands for: never granted
// to the engine, whose notifications the program replaces with its own.
inline constexpr std::string_view kNotificationsCapability = "notifications";

// Only the application's own origin is ever asked; every other origin, and
// the engine's notification permission, is denied without asking. A
// remembered answer is given again without asking.
PermissionAnswer decide_permission(const PermissionStore& store, std::string_view requesting_origin,
                                   std::string_view application_origin,
                                   std::string_view capability);

}  // namespace zentario::host
