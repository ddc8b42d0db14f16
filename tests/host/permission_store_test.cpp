/*
 * Tests PermissionStore, which remembers yes or no answers per origin and capability in a JSON
 * file, and decide_permission, which combines a stored answer with the application's origin. Each
 * test gets its own temporary folder named after the test and emptied both before and after it.
 * Opening a second store on the same path checks what the first one wrote.
 */
#include "host/permission_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using zentario::host::decide_permission;
using zentario::host::PermissionAnswer;
using zentario::host::PermissionStore;

constexpr char kApp[] = "https://app.example";

class PermissionStoreTest : public ::testing::Test {
 protected:
  // The folder is removed first so that a file left by an earlier run cannot change what the test
  // sees.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (std::string("permission-store-test-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    file_ = folder_ / "permissions.json";
  }
  void TearDown() override { fs::remove_all(folder_); }
  // The temporary ofstream is destroyed at the end of the statement, which flushes and closes the
  // file before the store opens it.
  void write(const std::string& text) { std::ofstream(file_) << text; }

  fs::path folder_;
  fs::path file_;
};

// remember returns true when the write succeeded, and a later answer for the same pair replaces
// the earlier one; afterwards no .partial file may be left beside the store's file.
TEST_F(PermissionStoreTest, RemembersPerOriginAndCapabilityAcrossRuns) {
  {
    PermissionStore store(file_.string());
    EXPECT_EQ(store.lookup(kApp, "microphone"), std::nullopt);
    ASSERT_TRUE(store.remember(kApp, "microphone", true));
    ASSERT_TRUE(store.remember(kApp, "location", false));
    ASSERT_TRUE(store.remember(kApp, "microphone", false));  // a later answer replaces
  }
  PermissionStore again(file_.string());
  EXPECT_EQ(again.lookup(kApp, "microphone"), false);
  EXPECT_EQ(again.lookup(kApp, "location"), false);
  EXPECT_EQ(again.lookup(kApp, "camera"), std::nullopt);
  EXPECT_EQ(again.lookup("https://other.example", "microphone"), std::nullopt);
  EXPECT_FALSE(fs::exists(folder_ / "permissions.json.partial"));
}

// Each bad text is read as nothing remembered, including an origin whose value is not an object
// and a capability whose value is not a boolean; the next answer rewrites the file so that it
// reads back correctly.
TEST_F(PermissionStoreTest, AnUnreadableFileRemembersNothingAndIsReplacedOnTheNextAnswer) {
  for (const char* text : {"", "not json", "[1,2]", "{\"https://app.example\": 3}",
                           "{\"https://app.example\": {\"camera\": \"yes\"}}"}) {
    write(text);
    PermissionStore store(file_.string());
    EXPECT_EQ(store.lookup(kApp, "camera"), std::nullopt) << text;
    ASSERT_TRUE(store.remember(kApp, "camera", true)) << text;
    EXPECT_EQ(PermissionStore(file_.string()).lookup(kApp, "camera"), true) << text;
  }
}

// remember reports failure when the folder does not exist rather than creating it.
TEST_F(PermissionStoreTest, WritingIntoAMissingFolderFails) {
  PermissionStore store((folder_ / "gone" / "permissions.json").string());
  EXPECT_FALSE(store.remember(kApp, "camera", true));
}

// Only an origin string exactly equal to the application's, with the same scheme, host and port,
// can reach a stored answer or Ask; every other origin, including "null" and the empty string, is
// denied.
TEST_F(PermissionStoreTest, OnlyTheApplicationOriginIsAskedAndAnswersAreGivenAgain) {
  PermissionStore store(file_.string());
  ASSERT_TRUE(store.remember(kApp, "camera", true));
  ASSERT_TRUE(store.remember(kApp, "location", false));
  // An answer the user gave for another origin never counts.
  ASSERT_TRUE(store.remember("https://evil.example", "microphone", true));
  struct Case {
    const char* origin;
    const char* capability;
    PermissionAnswer expected;
  };
  const Case cases[] = {
      {kApp, "microphone", PermissionAnswer::Ask},
      {kApp, "camera", PermissionAnswer::Allow},
      {kApp, "location", PermissionAnswer::Deny},
      {kApp, "notifications", PermissionAnswer::Deny},
      {"https://evil.example", "microphone", PermissionAnswer::Deny},
      {"https://app.example:8443", "microphone", PermissionAnswer::Deny},
      {"http://app.example", "microphone", PermissionAnswer::Deny},
      {"null", "microphone", PermissionAnswer::Deny},
      {"", "microphone", PermissionAnswer::Deny},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decide_permission(store, c.origin, kApp, c.capability), c.expected)
        << c.origin << " " << c.capability;
  }
  // Even when the application origin is itself "null", the result is Deny.
  EXPECT_EQ(decide_permission(store, "null", "null", "camera"), PermissionAnswer::Deny);
}

}  // namespace
