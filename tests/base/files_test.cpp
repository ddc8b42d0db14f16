/*
 * Tests the helpers in base/files.h: join, create_folders, exists, replace, read with its size
 * limit and link policy, read_own_file, size_text and current_folder. Most tests run in FilesTest,
 * which makes a randomly named folder under the system temp folder and removes it afterwards. Read
 * results are compared through outcome, which flattens an Expected optional string into the bytes,
 * "(nothing)" or the error text.
 */
#include "base/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zentario::files {
namespace {

namespace fs = std::filesystem;

// join adds the platform separator only when the folder does not already end in one. A trailing
// '/' counts on every platform, as "data/" shows. An empty folder gives the name alone.
TEST(FilesJoin, PutsOneSeparatorBetweenFolderAndName) {
#ifdef _WIN32
  const char separator = '\\';
#else
  const char separator = '/';
#endif
  struct Case {
    std::string folder;
    std::string expected;
  };
  const std::string in_folder = std::string("data") + separator + "name";
  const Case cases[] = {
      {"data", in_folder},
      {std::string("data") + separator, in_folder},
      {"data/", "data/name"},
      {"", "name"},
  };
  for (const auto& c : cases) EXPECT_EQ(join(c.folder, "name"), c.expected) << c.folder;
#ifdef _WIN32
  // A drive root already ends in a backslash, so none is added.
  EXPECT_EQ(join("C:\\", "name"), "C:\\name");
#endif
}

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other build folders may run this test at the same time.
    root_ = fs::temp_directory_path() / ("files-test-" + std::to_string(std::random_device()()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string at(const char* name) const { return (root_ / name).string(); }
  fs::path root_;
};

TEST_F(FilesTest, CreatesMissingParentsAndAcceptsAnExistingFolder) {
  const std::string deep = join(join(at("one"), "two"), "three");
  ASSERT_TRUE(create_folders(deep)) << create_folders(deep).error();
  EXPECT_TRUE(fs::is_directory(root_ / "one" / "two" / "three"));
  // Creating folders that already exist succeeds again, at any depth.
  EXPECT_TRUE(create_folders(deep));
  EXPECT_TRUE(create_folders(at("one")));
  EXPECT_TRUE(exists(deep));
  EXPECT_FALSE(exists(at("missing")));
}

TEST_F(FilesTest, AFileWhereAFolderShouldBeFailsWithText) {
  std::ofstream(root_ / "plain") << "a file";
  // Both the file itself and a path below it fail with text, and the file is left as it was.
  for (const std::string& path : {at("plain"), join(at("plain"), "below")}) {
    auto created = create_folders(path);
    ASSERT_FALSE(created) << path;
    EXPECT_FALSE(created.error().empty()) << path;
  }
  EXPECT_TRUE(fs::is_regular_file(root_ / "plain"));
}

// The bytes read, "(nothing)" for a missing file, or the error text.
std::string outcome(const Expected<std::optional<std::string>>& read) {
  if (!read) return read.error();
  return *read ? **read : "(nothing)";
}

TEST_F(FilesTest, ReplaceWritesWholeFilesAndLeavesNoPartialFile) {
  const std::string file = at("state");
  // The ".partial" suffix names the temporary file. After success none is left, and empty contents
  // read back as "" rather than "(nothing)".
  ASSERT_TRUE(replace(file, "first\n", ".partial"));
  ASSERT_TRUE(replace(file, std::string(10000, 'x'), ".partial"));
  EXPECT_EQ(outcome(read(file, 1 << 20, Links::Refuse)), std::string(10000, 'x'));
  EXPECT_FALSE(fs::exists(root_ / "state.partial"));
  ASSERT_TRUE(replace(file, "", ".partial"));
  EXPECT_EQ(outcome(read(file, 100, Links::Refuse)), "");
}

TEST_F(FilesTest, ReadTakesRegularFilesWithinTheLimitOnly) {
  std::ofstream(root_ / "ten", std::ios::binary) << "0123456789";
  fs::create_directories(root_ / "folder");
  struct Case {
    std::string path;
    std::size_t largest;
    std::string expected;  // the bytes, "(nothing)", or the end of the error text
  };
  // A limit equal to the size passes (10 for 10 bytes), while 9 fails. A path below a regular file
  // reads as missing, not as an error.
  const Case cases[] = {
      {at("ten"), 10, "0123456789"},
      {at("ten"), 100, "0123456789"},
      {at("ten"), 9, ": larger than 9 bytes"},
      {at("missing"), 10, "(nothing)"},
      {join(at("missing"), "below"), 10, "(nothing)"},
      {join(at("ten"), "below"), 10, "(nothing)"},  // a file where a folder would be
      {at("folder"), 10, ": not a regular file"},
  };
  for (const Case& c : cases) {
    // With no links involved, both policies must give the same result.
    for (const Links links : {Links::Follow, Links::Refuse}) {
      const std::string got = outcome(read(c.path, c.largest, links));
      if (c.expected.front() == ':') {
        EXPECT_EQ(got, c.path + c.expected) << c.path;
      } else {
        EXPECT_EQ(got, c.expected) << c.path;
      }
    }
  }
}

// A missing file is nullopt and writes nothing to stderr. Anything that is not a regular file is
// also nullopt, with exactly one stderr line.
TEST_F(FilesTest, OwnFilesAreReadAndAnythingElseIsSaidOnceAndTakenAsAbsent) {
  std::ofstream(root_ / "state", std::ios::binary) << "kept";
  fs::create_directories(root_ / "folder");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_own_file(at("state"), 100), "kept");
  EXPECT_EQ(read_own_file(at("missing"), 100), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_own_file(at("folder"), 100), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zentario: " + at("folder") + ": not a regular file; taken as absent\n");
}

// size_text uses the largest unit that divides the value exactly. 4095 is not a whole KiB, so it
// stays in bytes, and (1 << 20) + 1024 is 1025 KiB, not a whole MiB. A value of 1 takes the
// singular "byte".
TEST(FilesSizeText, SaysLimitsInTheirLargestWholeUnit) {
  EXPECT_EQ(size_text(1), "1 byte");
  EXPECT_EQ(size_text(4095), "4095 bytes");
  EXPECT_EQ(size_text(4096), "4 KiB");
  EXPECT_EQ(size_text(64u << 20), "64 MiB");
  EXPECT_EQ(size_text((1u << 20) + 1024), "1025 KiB");
}

TEST_F(FilesTest, MissingPlacesFailWithoutLeavingAnything) {
  const std::string in_missing = join(at("missing"), "state");
  // replace does not create a missing parent folder, and its error names the target path.
  auto replaced = replace(in_missing, "text", ".partial");
  ASSERT_FALSE(replaced);
  EXPECT_NE(replaced.error().find(in_missing), std::string::npos) << replaced.error();
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(FilesTest, ReplacingAFolderFailsAndRemovesThePartialFile) {
  fs::create_directories(root_ / "taken");
  // The target is a folder: replace fails, its ".new" file is removed and the folder stays.
  auto replaced = replace(at("taken"), "text", ".new");
  ASSERT_FALSE(replaced);
  EXPECT_FALSE(fs::exists(root_ / "taken.new"));
  EXPECT_TRUE(fs::is_directory(root_ / "taken"));
}

TEST(FilesCurrentFolder, IsTheProcesssCurrentFolder) {
  auto folder = current_folder();
  ASSERT_TRUE(folder);
  // Compared as fs::path, so the spelling of separators does not matter.
  EXPECT_EQ(fs::path(*folder), fs::current_path());
}

}  // namespace
}  // namespace zentario::files
