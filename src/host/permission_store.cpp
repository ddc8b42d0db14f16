/*
 * Keeps the user's permission answers in a two-level map keyed by origin, then capability. The map
 * is loaded once from a JSON object of objects of booleans and written back whole on every change.
 * decide_permission reads it only through lookup, after its own fixed denials.
 */
#include "host/permission_store.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "base/files.h"

namespace zentario::host {

namespace {
// A handful of answers per origin: a file far larger is not ours.
constexpr std::size_t kLargestFile = 1 << 20;
}  // namespace

PermissionStore::PermissionStore(std::string file) : file_(std::move(file)) {
  auto text = files::read_own_file(file_, kLargestFile);
  if (!text) return;
  // Parsing without exceptions yields a discarded value on malformed text, which fails the object
  // check below, so a damaged file also remembers nothing.
  nlohmann::json json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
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
  // answers_ compares with std::less<>, so the string_view finds without a copy; the inner map
  // does not, hence the std::string built below.
  const auto by_origin = answers_.find(origin);
  if (by_origin == answers_.end()) return std::nullopt;
  const auto answer = by_origin->second.find(std::string(capability));
  if (answer == by_origin->second.end()) return std::nullopt;
  return answer->second;
}

Expected<void> PermissionStore::remember(std::string_view origin, std::string_view capability,
                                         bool allowed) {
  // The map changes before the write, so the answer holds for this run even when the write fails
  // and its error is returned.
  answers_[std::string(origin)][std::string(capability)] = allowed;
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [o, capabilities] : answers_) {
    for (const auto& [c, a] : capabilities) json[o][c] = a;
  }
  // Every remembered answer goes out each time, indented by two, with the ".partial" suffix handed
  // to files::replace.
  return files::replace(file_, json.dump(2) + '\n', ".partial");
}

PermissionAnswer decide_permission(const PermissionStore& store, std::string_view requesting_origin,
                                   std::string_view application_origin,
                                   std::string_view capability) {
  // Checked before the origin and the store, so even a remembered true is never given for
  // notifications.
  if (capability == kNotificationsCapability) return PermissionAnswer::Deny;
  // An opaque origin serialises as "null"; it, like any origin other than the application's, is
  // denied without consulting the store.
  if (requesting_origin.empty() || requesting_origin == "null" ||
      requesting_origin != application_origin)
    return PermissionAnswer::Deny;
  if (auto answer = store.lookup(requesting_origin, capability))
    return *answer ? PermissionAnswer::Allow : PermissionAnswer::Deny;
  // Reached only by the application's own origin with no remembered answer.
  return PermissionAnswer::Ask;
}

}  // namespace zentario::host
