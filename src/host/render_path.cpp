#include "host/render_path.h"

#include <algorithm>
#include <array>

namespace zentario::host {

bool is_software_driver(std::string_view driver) {
  // vgem and vkms are virtual buffer and display drivers for tests; the
  // others are Mesa's software rasterisers, named in case a layer reports
  // the user-space driver instead of the kernel one.
  static constexpr std::array<std::string_view, 5> kSoftware = {"vgem", "vkms", "llvmpipe",
                                                                "softpipe", "swrast"};
  return std::find(kSoftware.begin(), kSoftware.end(), driver) != kSoftware.end();
}

RenderPath choose_render_path(const std::vector<RenderNode>& nodes, bool user_chose) {
  if (user_chose) return RenderPath::engine_default;
  const bool gpu = std::any_of(nodes.begin(), nodes.end(), [](const RenderNode& node) {
    return node.accessible && !is_software_driver(node.driver);
  });
  return gpu ? RenderPath::engine_default : RenderPath::software;
}

const char* render_path_name(RenderPath path) {
  switch (path) {
    case RenderPath::engine_default:
      return "engine default";
    case RenderPath::software:
      return "software";
  }
  return "unknown";
}

}  // namespace zentario::host
