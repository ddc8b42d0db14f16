// The one reader against what Linux can put at a path besides a regular
// file: none of them may block the caller or be read.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/files.h"

namespace zentario::files {
namespace {

namespace fs = std::filesystem;

// Flattens a read result into the bytes, "(nothing)" or the error text.
std::string outcome(const Expected<std::optional<std::string>>& read) {
  if (!read) return read.error();
  return *read ? **read : "(nothing)";
}

class SpecialFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, giving each run its own folder.
    char pattern[] = "/tmp/zentario-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // Closes the listening socket first; remove_all then deletes the socket file with the rest.
    if (socket_ >= 0) close(socket_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string at(const char* name) const { return root_ + "/" + name; }
  // Binds and listens on a Unix socket so that a socket file exists at path.
  void make_socket(const std::string& path) {
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(socket_, 1), 0);
  }
  std::string root_;
  int socket_ = -1;
};

TEST_F(SpecialFiles, NothingButARegularFileIsReadAndNothingWaits) {
  // A pipe with no writer: a blocking open would wait for one for ever.
  ASSERT_EQ(mkfifo(at("pipe").c_str(), 0600), 0);
  make_socket(at("socket"));
  std::ofstream(at("state"), std::ios::binary) << "kept";
  // Links to a regular file, to the pipe, to a missing target and to a device. These let each kind
  // be checked through a link.
  fs::create_symlink(at("state"), at("link"));
  fs::create_symlink(at("pipe"), at("link-to-pipe"));
  fs::create_symlink(at("gone"), at("dangling"));
  fs::create_symlink("/dev/zero", at("link-to-zero"));

  struct Case {
    std::string path;
    std::string followed;  // the bytes, "(nothing)", or the end of the error text
    std::string refused;
  };
  // With Refuse, any symlink fails with ": a link", even a dangling one. With Follow, a dangling
  // link reads as a missing file, and a link to a pipe or device fails like its target.
  const Case cases[] = {
      {at("pipe"), ": not a regular file", ": not a regular file"},
      {at("socket"), ": not a regular file", ": not a regular file"},
      {"/dev/zero", ": not a regular file", ": not a regular file"},  // never ends
      {"/dev/null", ": not a regular file", ": not a regular file"},
      {at("link"), "kept", ": a link"},
      {at("link-to-pipe"), ": not a regular file", ": a link"},
      {at("link-to-zero"), ": not a regular file", ": a link"},
      {at("dangling"), "(nothing)", ": a link"},
      // Its size says 0, its text is longer.
      {"/proc/self/status", ": larger than 16 bytes", ": larger than 16 bytes"},
  };
  for (const Case& c : cases) {
    for (const auto& [links, expected] :
         {std::pair{Links::Follow, c.followed}, std::pair{Links::Refuse, c.refused}}) {
      // The limit is 16 bytes. /proc/self/status reports size 0 yet still fails as too large, so
      // the limit applies to what is read, not only to the reported size.
      const std::string got = outcome(read(c.path, 16, links));
      // An expected value starting with ':' is an error suffix that follows the path.
      EXPECT_EQ(got, expected.front() == ':' ? c.path + expected : expected) << c.path;
    }
  }
}

TEST_F(SpecialFiles, AProfileFileThatIsAPipeIsSaidOnceAndTakenAsAbsent) {
  ASSERT_EQ(mkfifo(at("window-placement").c_str(), 0600), 0);
  ::testing::internal::CaptureStderr();
  // A pipe with no writer returns nullopt at once instead of waiting, with one line on stderr.
  EXPECT_EQ(read_own_file(at("window-placement"), 4096), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zentario: " + at("window-placement") + ": not a regular file; taken as absent\n");
}

}  // namespace
}  // namespace zentario::files
