#include "base/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace zentario::files {
namespace {

namespace fs = std::filesystem;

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
  EXPECT_TRUE(create_folders(deep));
  EXPECT_TRUE(create_folders(at("one")));
  EXPECT_TRUE(exists(deep));
  EXPECT_FALSE(exists(at("missing")));
}

TEST_F(FilesTest, AFileWhereAFolderShouldBeFailsWithText) {
  std::ofstream(root_ / "plain") << "a file";
  for (const std::string& path : {at("plain"), join(at("plain"), "below")}) {
    auto created = create_folders(path);
    ASSERT_FALSE(created) << path;
    EXPECT_FALSE(created.error().empty()) << path;
  }
  EXPECT_TRUE(fs::is_regular_file(root_ / "plain"));
}

TEST_F(FilesTest, ReplaceWritesWholeFilesAndLeavesNoPartialFile) {
  const std::string file = at("state");
  ASSERT_TRUE(replace(file, "first\n", ".partial"));
  ASSERT_TRUE(replace(file, std::string(10000, 'x'), ".partial"));
  auto text = read(file, 1 << 20);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text, std::string(10000, 'x'));
  EXPECT_EQ(*read(file, 3), "xxx");
  EXPECT_FALSE(fs::exists(root_ / "state.partial"));
  ASSERT_TRUE(replace(file, "", ".partial"));
  EXPECT_EQ(*read(file, 100), "");
}

TEST_F(FilesTest, MissingPlacesFailWithoutLeavingAnything) {
  EXPECT_FALSE(read(at("missing"), 100));
  const std::string in_missing = join(at("missing"), "state");
  auto replaced = replace(in_missing, "text", ".partial");
  ASSERT_FALSE(replaced);
  EXPECT_NE(replaced.error().find(in_missing), std::string::npos) << replaced.error();
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

TEST_F(FilesTest, ReplacingAFolderFailsAndRemovesThePartialFile) {
  fs::create_directories(root_ / "taken");
  auto replaced = replace(at("taken"), "text", ".new");
  ASSERT_FALSE(replaced);
  EXPECT_FALSE(fs::exists(root_ / "taken.new"));
  EXPECT_TRUE(fs::is_directory(root_ / "taken"));
}

TEST(FilesCurrentFolder, IsTheProcesssCurrentFolder) {
  auto folder = current_folder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(fs::path(*folder), fs::current_path());
}

}  // namespace
}  // namespace zentario::files
