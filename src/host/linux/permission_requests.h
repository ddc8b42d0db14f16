// Pages' permission requests (microphone, camera, location, clipboard, ...):
// the application's own origin gets a native dialog naming its host and the
// capability, answered Allow or Deny and remembered in the profile
// (permissions.json); every other origin, and the engine's notification
// permission, is denied without asking.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace zentario::host::linux {

// The capability a request stands for: the key it is remembered under and
// the words the dialog uses ("use your microphone"). Empty key: a kind of
// request this program does not grant.
struct RequestedCapability {
  std::string key;
  std::string words;
};
RequestedCapability requested_capability(WebKitPermissionRequest* request);

// application_address: the window's first address; its origin is the only
// one ever asked. store_file: where the answers are kept.
void connect_permission_requests(WebKitWebView* view, std::string_view application_address,
                                 std::filesystem::path store_file);

}  // namespace zentario::host::linux
