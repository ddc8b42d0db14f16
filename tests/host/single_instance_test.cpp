// The one-instance rule with a place of the test's own and the real profile
// lock on files in a folder of the test's own. A lock is held per open file,
// so a second attempt from this process meets the first as another process
// would.
#include "host/single_instance.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zentario::host {
namespace {

namespace fs = std::filesystem;

long own_process() {
#ifdef _WIN32
  return static_cast<long>(GetCurrentProcessId());
#else
  return static_cast<long>(getpid());
#endif
}

class ScriptedPlace final : public InstancePlace {
 public:
  explicit ScriptedPlace(std::optional<MetInstance> met) : met_(std::move(met)) {}
  std::optional<MetInstance> take_or_ask() override { return met_; }
  void tell_user(const std::string& headline, const std::string& text) override {
    told.push_back(headline + "\n" + text);
  }
  std::vector<std::string> told;

 private:
  std::optional<MetInstance> met_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              (std::string("single-instance-test-") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  InstanceStart claim(ScriptedPlace& place, std::optional<ProfileLock>& lock) {
    return claim_instance(place, "ZENTARIO AI", "ai.zentario.desktop", folder_.string(), lock);
  }

  fs::path folder_;
};

TEST_F(SingleInstanceTest, ARunningInstanceIsAskedAndOnlyAnAnswerFromThisProgramEndsQuietly) {
  using Answer = MetInstance::Answer;
  struct Case {
    Answer answer;
    InstanceStart start;
    std::vector<std::string> words;  // in what the user is told
  };
  const std::vector<Case> cases = {
      {Answer::BroughtForward, InstanceStart::HandedOver, {}},
      {Answer::Silent,
       InstanceStart::Refused,
       {"ZENTARIO AI is already running but does not respond", "(process 4242)",
        std::to_string(kInstanceAnswerLimit.count()) + " seconds"}},
      {Answer::Foreign,
       InstanceStart::Refused,
       {"ZENTARIO AI cannot start", "Another program (process 4242)", "(ai.zentario.desktop)"}},
  };
  for (const Case& test_case : cases) {
    ScriptedPlace place(MetInstance{test_case.answer, 4242});
    std::optional<ProfileLock> lock;
    EXPECT_EQ(claim(place, lock), test_case.start);
    // A start that met another instance never takes the profile.
    EXPECT_FALSE(lock.has_value());
    EXPECT_EQ(place.told.size(), test_case.words.empty() ? 0u : 1u);
    for (const std::string& words : test_case.words) {
      ASSERT_FALSE(place.told.empty());
      EXPECT_NE(place.told.front().find(words), std::string::npos) << place.told.front();
    }
  }
}

TEST_F(SingleInstanceTest, TheInstanceHoldsTheProfileAndASecondOneIsToldWhoHasIt) {
  ScriptedPlace first(std::nullopt);
  std::optional<ProfileLock> first_lock;
  ASSERT_EQ(claim(first, first_lock), InstanceStart::Primary);
  ASSERT_TRUE(first_lock.has_value());
  EXPECT_TRUE(first.told.empty());

  // Another start that found nobody in the desktop's place (another desktop
  // session, no session bus) still meets the profile's holder.
  ScriptedPlace second(std::nullopt);
  std::optional<ProfileLock> second_lock;
  EXPECT_EQ(claim(second, second_lock), InstanceStart::Refused);
  EXPECT_FALSE(second_lock.has_value());
  ASSERT_EQ(second.told.size(), 1u);
  EXPECT_NE(second.told.front().find("ZENTARIO AI is already running\n"), std::string::npos);
  EXPECT_NE(second.told.front().find("(process " + std::to_string(own_process()) + ")"),
            std::string::npos)
      << second.told.front();
  EXPECT_NE(second.told.front().find(folder_.string()), std::string::npos);

  // Once the holder is gone, the next start is the instance.
  first_lock.reset();
  ScriptedPlace third(std::nullopt);
  std::optional<ProfileLock> third_lock;
  EXPECT_EQ(claim(third, third_lock), InstanceStart::Primary);
  EXPECT_TRUE(third_lock.has_value());
}

TEST_F(SingleInstanceTest, ALockFileLeftByAProcessThatEndedNeverStopsAStart) {
  std::ofstream(folder_ / kProfileLockFileName) << "999999\n";
  ScriptedPlace place(std::nullopt);
  std::optional<ProfileLock> lock;
  EXPECT_EQ(claim(place, lock), InstanceStart::Primary);
  EXPECT_TRUE(lock.has_value());
  EXPECT_TRUE(place.told.empty());
}

TEST_F(SingleInstanceTest, ALockThatCannotBeTriedLetsTheStartGoOn) {
  // A folder where the file should be: no lock, but no refusal either.
  fs::create_directories(folder_ / kProfileLockFileName);
  ScriptedPlace place(std::nullopt);
  std::optional<ProfileLock> lock;
  EXPECT_EQ(claim(place, lock), InstanceStart::Primary);
  EXPECT_FALSE(lock.has_value());
  EXPECT_TRUE(place.told.empty());
}

}  // namespace
}  // namespace zentario::host
