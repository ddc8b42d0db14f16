/*
 * Tests find_render_nodes against a made-up device folder and sysfs tree built by MachineTree
 * under the temporary directory. add_node creates a plain file standing in for a device node.
 * link_driver and write_uevent give sysfs the two ways a node's driver can be found: a
 * device/driver symlink to a folder named after the driver, or a DRIVER= line in device/uevent.
 * The tests expect only renderD* entries to be reported, the driver to be empty when neither
 * source exists, and no nodes when the device folder is missing or empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/linux/render_path.h"

using zentario::host::linux::find_render_nodes;

namespace {

// A /dev/dri and /sys/class/drm of a made-up machine in a temporary folder.
class MachineTree {
 public:
  MachineTree() {
    // The process id together with the test name keeps concurrent runs and different tests out of
    // each other's trees.
    root_ = std::filesystem::temp_directory_path() /
            ("render-nodes-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(dev());
    std::filesystem::create_directories(sys());
  }
  // Removal happens in the destructor, so the tree goes away even when an assertion ends the test
  // early.
  ~MachineTree() { std::filesystem::remove_all(root_); }

  std::filesystem::path dev() const { return root_ / "dev" / "dri"; }
  std::filesystem::path sys() const { return root_ / "sys" / "class" / "drm"; }

  // One byte is enough to create the file. Only its name and existence matter to the lookup.
  void add_node(const std::string& name) { std::ofstream(dev() / name).put('\n'); }
  // The kernel's layout: device/driver links to the driver's folder.
  void link_driver(const std::string& node, const std::string& driver) {
    const auto device = sys() / node / "device";
    std::filesystem::create_directories(device);
    std::filesystem::create_directories(root_ / "sys" / "bus" / "pci" / "drivers" / driver);
    // The link's target is the driver's folder, so the driver name is the last component of the
    // path the link resolves to, for example i915.
    std::filesystem::create_symlink(root_ / "sys" / "bus" / "pci" / "drivers" / driver,
                                    device / "driver");
  }
  void write_uevent(const std::string& node, const std::string& text) {
    const auto device = sys() / node / "device";
    std::filesystem::create_directories(device);
    // uevent holds KEY=VALUE lines, and the DRIVER line sits between others here.
    std::ofstream(device / "uevent") << text;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace

TEST(RenderNodes, DriversFromTheDriverLinkOrTheUevent) {
  MachineTree machine;
  machine.add_node("card0");  // a display node, not a render node
  machine.add_node("renderD128");
  machine.link_driver("renderD128", "i915");
  machine.add_node("renderD129");
  machine.write_uevent("renderD129", "MAJOR=226\nDRIVER=vgem\nMINOR=129\n");
  machine.add_node("renderD130");  // nothing known about it in sysfs

  auto nodes = find_render_nodes(machine.dev(), machine.sys());
  // The results are sorted by driver before being checked, because the test does not rely on the
  // order in which nodes are found. The empty driver name sorts first.
  std::sort(nodes.begin(), nodes.end(),
            [](const auto& a, const auto& b) { return a.driver < b.driver; });
  // card0 is left out, so three of the four files count.
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].driver, "");
  EXPECT_EQ(nodes[1].driver, "i915");
  EXPECT_EQ(nodes[2].driver, "vgem");
  // Every file was created by this process, so each node is expected to be reported as accessible.
  for (const auto& node : nodes) EXPECT_TRUE(node.accessible) << node.driver;
}

TEST(RenderNodes, NoneWithoutTheFolder) {
  MachineTree machine;
  // A device folder that is missing and one that exists but is empty both yield no nodes.
  EXPECT_TRUE(find_render_nodes(machine.dev() / "missing", machine.sys()).empty());
  EXPECT_TRUE(find_render_nodes(machine.dev(), machine.sys()).empty());
}
