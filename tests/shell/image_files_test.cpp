// The image module's file reading on Linux: only regular files up to the
// size limit, refused without blocking on pipes or reading devices forever.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "image_fixtures.h"
#include "shell/image_limits.h"
#include "shell/image_module.h"
#include "support/module_caller.h"
#include "support/runners.h"

namespace zentario::shell {
namespace {

using bridge::Json;
using testing::error_of;
using ::testing::HasSubstr;
using testing::kHugePng;
using testing::kPixelPng;
using testing::ModuleCaller;
using testing::value_of;

// Makes a fresh folder under /tmp for one test and, when the test ends, removes it with everything
// inside, the FIFO included.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/zentario-image-XXXXXX";
    // mkdtemp fills in the X's of the local array in place, and copying the result into path_
    // keeps the name after pattern goes away.
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string write(const std::string& name, const unsigned char* bytes, std::size_t size) const {
    const std::string path = path_ + "/" + name;
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes), size);
    return path;
  }
  std::string path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

TEST(ImageFiles, OnlyRegularFilesWithinTheLimitAreRead) {
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  testing::InlineRunner workers;
  ImageModule images(resources, workers);
  ScratchFolder scratch;

  const std::string pipe = scratch.path("pipe.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string big = scratch.write("big.png", kPixelPng, sizeof kPixelPng);
  // Extending the file with zeros puts it one byte over the read limit, so the size check has to
  // refuse it before any decoding.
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
  // Each refused path must answer with an error rather than hang, and the path is printed so a
  // failing case can be told apart.
  for (const Case& c : cases) {
    EXPECT_THAT(error_of(h.call(images, "from_path", {{"path", c.path}})), HasSubstr(c.error))
        << c.path;
  }
  // None of the refused reads may leave a number behind in the table.
  EXPECT_EQ(resources->size(), 0u);

  // A non-ASCII UTF-8 file name must still be found and decoded.
  const std::string named = scratch.write("gr\xc3\xbcn.png", kPixelPng, sizeof kPixelPng);
  const auto made = h.call(images, "from_path", {{"path", named}});
  ASSERT_TRUE(made && made->ok()) << error_of(made);
  EXPECT_EQ(value_of(h.call(images, "size", {{"rid", made->value}})),
            (Json{{"width", 1}, {"height", 1}}));
}

}  // namespace
}  // namespace zentario::shell
