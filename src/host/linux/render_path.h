// The machine's render nodes and the engine's own rendering variables, read
// before the engine starts, and the chosen path applied to each web view.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <vector>

#include "host/render_path.h"

namespace zentario::host::linux {

// /dev/dri/renderD* with each node's kernel driver, from
// /sys/class/drm/<node>/device/driver (or DRIVER= in its uevent).
std::vector<RenderNode> find_render_nodes(const std::filesystem::path& dev_dri = "/dev/dri",
                                          const std::filesystem::path& sys_drm = "/sys/class/drm");

// Whether the user set any of the engine's own rendering variables.
bool engine_rendering_chosen_by_user();

// Decides the path for this machine; call before the engine starts.
RenderPath prepare_render_path();

// What the path asks of each web view's settings.
void apply_render_path(RenderPath path, WebKitSettings* settings);

}  // namespace zentario::host::linux
