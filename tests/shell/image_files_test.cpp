// The image module's file reading on Linux: only regular files up to the
// size limit, refused without blocking on pipes or reading devices forever.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "module_harness.h"
#include "shell/image_limits.h"
#include "shell/image_module.h"

namespace zentario::modules {
namespace {

using bridge::Json;
using testing::error_of;
using testing::Harness;
using ::testing::HasSubstr;
using testing::value_of;

// A 1x1 opaque green PNG.
const unsigned char kPixelPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x60, 0xf8, 0xcf, 0xf0, 0x1f, 0x00, 0x04, 0x01, 0x01, 0xff, 0x71, 0xeb,
    0x47, 0xe5, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// 69 bytes of PNG that declare 65535x65535 pixels.
const unsigned char kHugePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x08, 0x06, 0x00, 0x00,
    0x00, 0xb6, 0x05, 0xd9, 0x50, 0x00, 0x00, 0x00, 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x60, 0xa0, 0x0c, 0x00, 0x00, 0x00, 0x40, 0x00, 0x01, 0xb7, 0x34, 0x7c,
    0xef, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/zentario-image-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string write(const std::string& name, const unsigned char* bytes, std::size_t size) const {
    const std::string path = path_ + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    return path;
  }
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(ImageFiles, OnlyRegularFilesWithinTheLimitAreRead) {
  Harness h;
  auto resources = std::make_shared<ResourceTable>();
  testing::InlineRunner workers;
  ImageModule images(resources, workers);
  ScratchFolder scratch;

  const std::string pipe = scratch.path("pipe.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string big = scratch.write("big.png", kPixelPng, sizeof kPixelPng);
  std::filesystem::resize_file(big, kMaxImageFileBytes + 1);
  const std::string huge = scratch.write("huge.png", kHugePng, sizeof kHugePng);

  struct Case {
    std::string path;
    const char* error;
  };
  const Case cases[] = {
      {"/dev/zero", "not a regular file"},  // never ends
      {pipe, "not a regular file"},         // would wait for a writer
      {"/tmp", "not a regular file"},      {big, "larger than 64 MiB"},
      {huge, "the image is too large"},    {"/nonexistent/image.png", "failed to read"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(error_of(h.call(images, "from_path", {{"path", c.path}})), HasSubstr(c.error))
        << c.path;
  }
  EXPECT_EQ(resources->size(), 0u);

  const std::string named = scratch.write("gr\xc3\xbcn.png", kPixelPng, sizeof kPixelPng);
  const auto made = h.call(images, "from_path", {{"path", named}});
  ASSERT_TRUE(made && made->ok()) << error_of(made);
  EXPECT_EQ(value_of(h.call(images, "size", {{"rid", made->value}})),
            (Json{{"width", 1}, {"height", 1}}));
}

}  // namespace
}  // namespace zentario::modules
