// The engine cache's one-time move out of the profile folder, on real files.
#include "host/linux/cache_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zentario::host::linux {
namespace {

namespace fs = std::filesystem;

class CacheFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zentario-cache-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    profile_ = root_ / "data" / "ai.zentario.desktop";
    old_cache_ = profile_ / "cache";
    new_cache_ = root_ / "cache-home" / "ai.zentario.desktop";
    fs::create_directories(old_cache_ / "WebKitCache");
    write(old_cache_ / "WebKitCache" / "record", "cached");
    write(profile_ / "cookies.sqlite", "the user's");
  }
  void TearDown() override { fs::remove_all(root_); }

  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path root_, profile_, old_cache_, new_cache_;
};

TEST_F(CacheFolderTest, MovesTheOldCacheOnceAndLeavesTheDataAlone) {
  const OldCacheOutcome moved = move_old_cache(old_cache_, new_cache_);
  EXPECT_EQ(moved.kind, OldCacheOutcome::Kind::Moved) << moved.detail;
  EXPECT_EQ(read(new_cache_ / "WebKitCache" / "record"), "cached");
  EXPECT_FALSE(fs::exists(old_cache_));
  EXPECT_EQ(read(profile_ / "cookies.sqlite"), "the user's");
  // The missing cache home was made private, as the base directories are.
  struct stat made {};
  ASSERT_EQ(stat(new_cache_.parent_path().c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);

  // Every later start finds nothing to move.
  EXPECT_EQ(move_old_cache(old_cache_, new_cache_).kind, OldCacheOutcome::Kind::None);
  EXPECT_EQ(read(new_cache_ / "WebKitCache" / "record"), "cached");
}

TEST_F(CacheFolderTest, AnOldCacheThatCannotBeMovedIsRemoved) {
  // The new place is taken already: it is kept, the old cache goes.
  fs::create_directories(new_cache_);
  write(new_cache_ / "newer", "kept");
  OldCacheOutcome outcome = move_old_cache(old_cache_, new_cache_);
  EXPECT_EQ(outcome.kind, OldCacheOutcome::Kind::Removed);
  EXPECT_NE(outcome.detail.find("already there"), std::string::npos) << outcome.detail;
  EXPECT_FALSE(fs::exists(old_cache_));
  EXPECT_EQ(read(new_cache_ / "newer"), "kept");
  EXPECT_EQ(read(profile_ / "cookies.sqlite"), "the user's");

  // The cache home cannot be made (a file stands in its way).
  fs::remove_all(new_cache_.parent_path());
  fs::create_directories(old_cache_);
  write(new_cache_.parent_path(), "a file");
  outcome = move_old_cache(old_cache_, new_cache_);
  EXPECT_EQ(outcome.kind, OldCacheOutcome::Kind::Removed);
  EXPECT_FALSE(fs::exists(old_cache_));
  EXPECT_EQ(read(new_cache_.parent_path()), "a file");
}

// A cache folder the user linked elsewhere moves as the link; removing one
// never reaches into what it points at.
TEST_F(CacheFolderTest, LinksAreMovedOrRemovedAsLinks) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  write(elsewhere / "record", "theirs");
  fs::remove_all(old_cache_);
  fs::create_directory_symlink(elsewhere, old_cache_);
  EXPECT_EQ(move_old_cache(old_cache_, new_cache_).kind, OldCacheOutcome::Kind::Moved);
  EXPECT_TRUE(fs::is_symlink(new_cache_));
  EXPECT_EQ(read(new_cache_ / "record"), "theirs");

  fs::create_directory_symlink(elsewhere, old_cache_);
  EXPECT_EQ(move_old_cache(old_cache_, new_cache_).kind, OldCacheOutcome::Kind::Removed);
  EXPECT_FALSE(fs::exists(fs::symlink_status(old_cache_)));
  EXPECT_EQ(read(elsewhere / "record"), "theirs");
}

}  // namespace
}  // namespace zentario::host::linux
