// The Linux system opener against a real GIO: a private XDG data and
// configuration folder whose mimeapps.list makes a recording program the
// default handler for http, https, mailto and tel. Nothing else is started.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "opener/external_opener.h"

namespace zentario::opener {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class GioOpenerTest : public ::testing::Test {
 protected:
  // GLib reads the XDG variables once per process, so they are set before
  // the first test touches GIO.
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "zentario-opener-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    const fs::path recorder = root_ / "bin" / "recorder";
    write_file(recorder, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record().string() + "'\n");
    fs::permissions(recorder, fs::perms::owner_all);
    write_file(root_ / "data" / "applications" / "zentario-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
               "Exec=" +
                   recorder.string() +
                   " %u\n"
                   "MimeType=x-scheme-handler/http;x-scheme-handler/https;"
                   "x-scheme-handler/mailto;x-scheme-handler/tel;\n");
    write_file(root_ / "config" / "mimeapps.list",
               "[Default Applications]\n"
               "x-scheme-handler/http=zentario-recorder.desktop\n"
               "x-scheme-handler/https=zentario-recorder.desktop\n"
               "x-scheme-handler/mailto=zentario-recorder.desktop\n"
               "x-scheme-handler/tel=zentario-recorder.desktop\n");
    fs::create_directories(root_ / "none");
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // No system-wide handlers: only the recorder can answer.
    setenv("XDG_DATA_DIRS", (root_ / "none").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root_ / "none").c_str(), 1);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path record() { return root_ / "record.txt"; }

  // The recorder runs on its own; wait until it has written `count` lines.
  static std::vector<std::string> recorded(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<std::string> lines;
    while (std::chrono::steady_clock::now() < deadline) {
      lines.clear();
      std::ifstream file(record());
      for (std::string line; std::getline(file, line);) lines.push_back(line);
      if (lines.size() >= count) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
  }

  static inline fs::path root_;
};

TEST_F(GioOpenerTest, HandsEachAddressUnchangedToTheSchemesHandler) {
  const std::vector<std::string> targets = {
      "https://example.com/a/b?q=1&r=two#frag",
      "http://app.zentario.ai/",
      "mailto:someone@example.com?subject=Hello%20there",
      "tel:+1-555-0100",
  };
  const auto opener = create_system_opener();
  for (const auto& target : targets) {
    const auto result = opener->open(target);
    EXPECT_TRUE(result.ok()) << target << ": " << (result.ok() ? "" : result.error());
  }
  // Each address starts its own handler process, and those race to the
  // record: the order of the lines is the scheduler's, not the opener's.
  auto lines = recorded(targets.size());
  auto expected = targets;
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

// Text that a handler's command line could split is never launched.
TEST_F(GioOpenerTest, RefusesTextThatIsNoSingleArgument) {
  const std::vector<std::string> targets = {
      "https://x.example/\" --flag", "mailto:a b@x.example", "tel:1\n2",
      "https://x.example/\x7f",      "https://x.example/\t",
  };
  fs::remove(record());
  const auto opener = create_system_opener();
  for (const auto& target : targets) {
    const auto result = opener->open(target);
    ASSERT_FALSE(result.ok()) << target;
    EXPECT_EQ(result.error(), "Not an address to open: " + target);
  }
  // Nothing started: an address opened after them is the record's only line.
  ASSERT_TRUE(opener->open("tel:+1-555-0199").ok());
  EXPECT_EQ(recorded(1), std::vector<std::string>{"tel:+1-555-0199"});
}

TEST_F(GioOpenerTest, SchemeWithoutHandlerFailsWithTheSystemsMessage) {
  const auto result = create_system_opener()->open("zentario-unknown-scheme:x");
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(result.error().empty());
}

}  // namespace
}  // namespace zentario::opener
