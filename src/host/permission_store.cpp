#include "host/permission_store.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace zentario::host {

PermissionStore::PermissionStore(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_);
  if (!in) return;
  nlohmann::json json = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return;
  for (const auto& [origin, capabilities] : json.items()) {
    if (!capabilities.is_object()) continue;
    for (const auto& [capability, allowed] : capabilities.items()) {
      if (allowed.is_boolean()) answers_[origin][capability] = allowed.get<bool>();
    }
  }
}

std::optional<bool> PermissionStore::lookup(std::string_view origin,
                                            std::string_view capability) const {
  const auto by_origin = answers_.find(origin);
  if (by_origin == answers_.end()) return std::nullopt;
  const auto answer = by_origin->second.find(std::string(capability));
  if (answer == by_origin->second.end()) return std::nullopt;
  return answer->second;
}

Expected<void> PermissionStore::remember(std::string_view origin, std::string_view capability,
                                         bool allowed) {
  answers_[std::string(origin)][std::string(capability)] = allowed;
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [o, capabilities] : answers_) {
    for (const auto& [c, a] : capabilities) json[o][c] = a;
  }
  // Written beside and renamed over, so a crash leaves the old or the new file.
  std::filesystem::path partial = file_;
  partial += ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << json.dump(2) << '\n';
    if (!out.flush()) return make_error("cannot write " + partial.string());
  }
  std::error_code error;
  std::filesystem::rename(partial, file_, error);
  if (error) return make_error("cannot replace " + file_.string() + ": " + error.message());
  return {};
}

PermissionAnswer decide_permission(const PermissionStore& store, std::string_view requesting_origin,
                                   std::string_view application_origin,
                                   std::string_view capability) {
  if (capability == kNotificationsCapability) return PermissionAnswer::Deny;
  if (requesting_origin.empty() || requesting_origin == "null" ||
      requesting_origin != application_origin)
    return PermissionAnswer::Deny;
  if (auto answer = store.lookup(requesting_origin, capability))
    return *answer ? PermissionAnswer::Allow : PermissionAnswer::Deny;
  return PermissionAnswer::Ask;
}

}  // namespace zentario::host
