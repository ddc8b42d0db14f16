/*
 * Lists the machine's render nodes from /dev/dri with each node's kernel driver and whether this
 * process may open it. It then hands that list, and whether the user set any engine rendering
 * variable, to choose_render_path. apply_render_path acts only on the software path: it turns
 * hardware acceleration off in a view's settings and leaves them unchanged for any other path.
 */
#include "host/linux/render_path.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/files.h"

namespace zentario::host::linux {

namespace {

// Prefers the last component of the device's "driver" link; when that link cannot be read, falls
// back to the DRIVER= line of uevent, and gives an empty string when neither names a driver.
std::string driver_of(const std::filesystem::path& device) {
  std::error_code failed;
  const auto target = std::filesystem::read_symlink(device / "driver", failed);
  if (!failed && !target.filename().empty()) return target.filename().string();
  // A sysfs attribute: one page at most.
  auto uevent = files::read((device / "uevent").string(), 1 << 16, files::Links::Follow);
  // Either level of the read's result being empty, a failed read or no content, means no driver is
  // known.
  if (!uevent || !*uevent) return {};
  std::string_view lines = **uevent;
  while (!lines.empty()) {
    const auto end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    if (line.substr(0, 7) == "DRIVER=") return std::string(line.substr(7));
    // A last line without a trailing newline still gets checked: npos makes it the final pass.
    // With "MAJOR=226\nDRIVER=amdgpu" the second pass returns "amdgpu".
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
  return {};
}

}  // namespace

std::vector<RenderNode> find_render_nodes(const std::filesystem::path& dev_dri,
                                          const std::filesystem::path& sys_drm) {
  std::vector<RenderNode> nodes;
  std::error_code failed;
  // An unreadable dev_dri sets `failed` and yields no entries, so the result is an empty list
  // rather than an exception.
  for (const auto& entry : std::filesystem::directory_iterator(dev_dri, failed)) {
    const std::string name = entry.path().filename().string();
    // A prefix test (rfind at position 0): only renderD nodes count, so card nodes are skipped.
    if (name.rfind("renderD", 0) != 0) continue;
    RenderNode node;
    node.driver = driver_of(sys_drm / name / "device");
    node.accessible = access(entry.path().c_str(), R_OK | W_OK) == 0;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

bool engine_rendering_chosen_by_user() {
  static constexpr std::array<const char*, 6> kVariables = {
      "WEBKIT_DISABLE_DMABUF_RENDERER",   "WEBKIT_DISABLE_COMPOSITING_MODE",
      "WEBKIT_FORCE_COMPOSITING_MODE",    "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
      "WEBKIT_DMABUF_RENDERER_FORCE_SHM", "WEBKIT_DMABUF_RENDERER_DISABLE_GBM",
  };
  for (const char* name : kVariables) {
    // Presence alone decides: a variable set to an empty value still counts as the user's choice.
    if (std::getenv(name) != nullptr) return true;
  }
  return false;
}

RenderPath prepare_render_path() {
  return choose_render_path(find_render_nodes(), engine_rendering_chosen_by_user());
}

void apply_render_path(RenderPath path, WebKitSettings* settings) {
  if (path == RenderPath::software) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
}

}  // namespace zentario::host::linux
