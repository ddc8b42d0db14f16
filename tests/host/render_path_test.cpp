/*
 * Table-driven test of choose_render_path, which picks the engine's default rendering or software
 * rendering from the render nodes found and from whether the user set an engine variable. In the
 * table a user choice gives the default in every case. Without one, the default is chosen when
 * some accessible node has a driver outside the virtual or software names listed, including an
 * empty or unfamiliar name. No nodes, only closed nodes, or only the listed virtual or software
 * drivers give software.
 */
#include "host/render_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zentario::host::choose_render_path;
using zentario::host::RenderNode;
using zentario::host::RenderPath;

TEST(RenderPath, ChosenFromTheRenderNodesFound) {
  struct Case {
    const char* machine;
    // Each RenderNode is written as {driver name, whether the user can open it}.
    std::vector<RenderNode> nodes;
    bool user_chose;
    RenderPath expected;
  };
  // Short aliases keep each table row readable.
  const RenderPath def = RenderPath::engine_default;
  const RenderPath soft = RenderPath::software;
  const Case cases[] = {
      {"no render node (virtual machine, container, Xvfb)", {}, false, soft},
      {"Intel GPU", {{"i915", true}}, false, def},
      {"Intel Xe GPU", {{"xe", true}}, false, def},
      {"AMD GPU", {{"amdgpu", true}}, false, def},
      {"NVIDIA, open driver", {{"nouveau", true}}, false, def},
      {"NVIDIA, vendor driver", {{"nvidia", true}}, false, def},
      {"Raspberry Pi", {{"v3d", true}}, false, def},
      {"virtual GPU of a guest, may be accelerated by the host",
       {{"virtio_gpu", true}},
       false,
       def},
      {"only the virtual buffer driver", {{"vgem", true}}, false, soft},
      {"only the virtual display driver", {{"vkms", true}}, false, soft},
      {"software rasteriser named", {{"llvmpipe", true}}, false, soft},
      {"software drivers only", {{"vgem", true}, {"swrast", true}}, false, soft},
      {"GPU besides a virtual buffer driver", {{"vgem", true}, {"amdgpu", true}}, false, def},
      {"GPU the user may not open (not in the render group)", {{"i915", false}}, false, soft},
      {"one GPU closed, another open", {{"i915", false}, {"nouveau", true}}, false, def},
      {"driver unknown (its name could not be read)", {{"", true}}, false, def},
      {"driver name not seen before", {{"some_new_gpu", true}}, false, def},
      {"no render node, the user chose an engine variable", {}, true, def},
      {"software only, the user chose an engine variable", {{"vgem", true}}, true, def},
      {"GPU, the user chose an engine variable", {{"i915", true}}, true, def},
  };
  for (const auto& c : cases) {
    // The machine description is printed with any mismatch, so a failure names its row.
    EXPECT_EQ(choose_render_path(c.nodes, c.user_chose), c.expected) << c.machine;
  }
}
