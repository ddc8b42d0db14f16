/*
 * Tests prepare_profile_folder, which joins a base folder and a name, makes sure the result exists
 * as far as it can, and returns either that path or the system's error text. Each test works in
 * its own folder under the temporary directory, named after the test and emptied in SetUp. The
 * cases cover these behaviours: missing parents are created, names are taken as UTF-8, existing
 * contents are kept, and a file or dangling link already at the target counts as success and is
 * left alone. Errors are reported with the system's own wording.
 */
#include "host/profile_folder.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using zentario::host::prepare_profile_folder;

class ProfileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Naming the root after the running test keeps the trees of different tests apart, so one
    // test's leftovers never reach another.
    root_ = fs::temp_directory_path() /
            (std::string("profile-folder-test-") +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever a run that stopped before TearDown left behind, so every test starts from an
    // empty root.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    // The owner gets full rights on the root before removal, and the error_code overloads keep a
    // failed cleanup from throwing out of TearDown.
    fs::permissions(root_, fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }
  fs::path root_;
};

TEST_F(ProfileFolderTest, CreatesTheFolderWithMissingParents) {
  auto folder =
      prepare_profile_folder((root_ / "share" / "deeper").string(), "ai.zentario.desktop");
  ASSERT_TRUE(folder.ok()) << folder.error();
  // The returned path is the base joined with the name, for example
  // root/share/deeper/ai.zentario.desktop.
  EXPECT_EQ(*folder, (root_ / "share" / "deeper" / "ai.zentario.desktop").string());
  EXPECT_TRUE(fs::is_directory(root_ / "share" / "deeper" / "ai.zentario.desktop"));
}

TEST_F(ProfileFolderTest, ANameOutsideAsciiIsCreatedUnderThatName) {
  // UTF-8 in; on disk the same characters, whatever the system's code page.
  const std::string name = "z\xC3\xA9ntario-\xE6\x97\xA5";
  auto folder = prepare_profile_folder(root_.string(), name);
  ASSERT_TRUE(folder.ok()) << folder.error();
  // Building the expected path from a u8string makes std::filesystem convert the UTF-8 to the
  // native encoding, so the check holds whatever the local code page is.
  EXPECT_TRUE(fs::is_directory(root_ / fs::path(std::u8string(u8"z\u00E9ntario-\u65E5"))));
}

TEST_F(ProfileFolderTest, KeepsAnExistingFolderAndItsContents) {
  fs::create_directories(root_ / "ai.zentario.desktop");
  std::ofstream(root_ / "ai.zentario.desktop" / "cookies.sqlite") << "kept";
  auto folder = prepare_profile_folder(root_.string(), "ai.zentario.desktop");
  ASSERT_TRUE(folder.ok()) << folder.error();
  std::ifstream kept(root_ / "ai.zentario.desktop" / "cookies.sqlite");
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "kept");
}

TEST_F(ProfileFolderTest, LeavesAFileInThePlaceOfTheFolderAlone) {
  // A regular file takes the target's place before the call is made.
  std::ofstream(root_ / "ai.zentario.desktop") << "not a folder";
  auto folder = prepare_profile_folder(root_.string(), "ai.zentario.desktop");
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_EQ(*folder, (root_ / "ai.zentario.desktop").string());
  // Success is reported with the usual path, but the file is neither replaced nor turned into a
  // folder.
  EXPECT_TRUE(fs::is_regular_file(root_ / "ai.zentario.desktop"));
}

TEST_F(ProfileFolderTest, LeavesADanglingLinkAlone) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a privilege on Windows";
#endif
  // The link is named ai.zentario.desktop and points at "nowhere", which does not exist. The check
  // below proves the call does not create the link's target.
  fs::create_symlink(root_ / "nowhere", root_ / "ai.zentario.desktop");
  auto folder = prepare_profile_folder(root_.string(), "ai.zentario.desktop");
  ASSERT_TRUE(folder.ok()) << folder.error();
  EXPECT_FALSE(fs::exists(root_ / "nowhere"));
}

TEST_F(ProfileFolderTest, AFileInPlaceOfAParentFailsWithTheSystemsText) {
  std::ofstream(root_ / "share") << "a file where a folder should be";
  auto folder = prepare_profile_folder((root_ / "share").string(), "ai.zentario.desktop");
  ASSERT_FALSE(folder.ok());
#ifdef _WIN32
  EXPECT_FALSE(folder.error().empty());
#else
  // On POSIX the error must be exactly the text of ENOTDIR. On Windows only a non-empty message is
  // required.
  EXPECT_EQ(folder.error(), std::error_code(ENOTDIR, std::generic_category()).message());
#endif
}

TEST_F(ProfileFolderTest, AnUnwritableParentFailsWithTheSystemsText) {
#ifdef _WIN32
  GTEST_SKIP() << "permission bits do not lock a folder on Windows";
#else
  // The root user ignores permission bits, so the creation below would succeed and the test would
  // prove nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
#endif
  fs::create_directories(root_ / "locked");
  // Read and search without write: listing works, but creating the child must fail with EACCES.
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  auto folder = prepare_profile_folder((root_ / "locked").string(), "ai.zentario.desktop");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), std::error_code(EACCES, std::generic_category()).message());
}
