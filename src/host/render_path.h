// Which rendering path the web engine takes on this machine. Where no
// hardware GPU can be used, the engine's accelerated default renders through
// a software rasteriser and hands frames between processes as GPU buffers,
// which costs start-up time and memory for nothing; painting in software
// directly shows the page sooner with less memory. Where a GPU is usable, or
// the driver is one we do not know, the engine's default stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zentario::host {

// One DRM render node (/dev/dri/renderD*) as the platform layer found it.
struct RenderNode {
  std::string driver;       // kernel driver name, e.g. "i915", "amdgpu", "vgem"
  bool accessible = false;  // the process may open it for reading and writing
};

enum class RenderPath {
  engine_default,  // leave the engine's accelerated default alone
  software,        // no compositing on a GPU: paint in software
};

// Kernel drivers whose render nodes have no GPU behind them.
bool is_software_driver(std::string_view driver);

// `user_chose` is true when the user set one of the engine's own rendering
// environment variables; their choice is then never overridden.
RenderPath choose_render_path(const std::vector<RenderNode>& nodes, bool user_chose);

const char* render_path_name(RenderPath path);

}  // namespace zentario::host
