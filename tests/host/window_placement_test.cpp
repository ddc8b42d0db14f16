// The main window's remembered placement: the text kept in the profile, and
// the rule deciding what of it still fits the monitors at the next start.
#include "host/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/window_placement_file.h"

namespace zentario::host {
namespace {

constexpr WindowSizes kSizes{1280, 820, 380, 560};
// A 1920 x 1080 primary with a panel at the top, and a 1280 x 1024 monitor
// to its right.
const ScreenRect kPrimary{0, 30, 1920, 1050};
const ScreenRect kRight{1920, 0, 1280, 1024};

TEST(WindowPlacementText, RoundTripsAndRejectsDamage) {
  const WindowPlacement placement{{-1200, 45, 900, 700}, true};
  EXPECT_EQ(parse_window_placement(serialize_window_placement(placement)), placement);

  struct Case {
    const char* text;
    std::optional<WindowPlacement> expected;
  };
  const std::vector<Case> cases = {
      {"x=10\ny=20\nwidth=900\nheight=700\nmaximized=false\n",
       WindowPlacement{{10, 20, 900, 700}, false}},
      // Order, Windows line ends, unknown lines and a missing last line end.
      {"maximized=true\r\nversion=2\r\nheight=700\r\nwidth=900\r\ny=-5\r\nx=3",
       WindowPlacement{{3, -5, 900, 700}, true}},
      {"", std::nullopt},
      {"x=10\ny=20\nwidth=900\nmaximized=false\n", std::nullopt},  // no height
      {"x=10\ny=20\nwidth=900\nheight=700\n", std::nullopt},       // no state
      {"x=10\ny=20\nwidth=900\nheight=700\nmaximized=yes\n", std::nullopt},
      {"x=1O\ny=20\nwidth=900\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=20\nwidth= 900\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=20\nwidth=0\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=20\nwidth=-900\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=20\nwidth=99999999999\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=20\nwidth=900\nheight=9999999\nmaximized=false\n", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_window_placement(c.text), c.expected) << c.text;
  }
}

TEST(StartPlacement, KeepsWhatStillFitsTheMonitors) {
  struct Case {
    const char* what;
    std::optional<WindowPlacement> saved;
    std::vector<ScreenRect> areas;
    StartPlacement expected;
  };
  const std::vector<Case> cases = {
      {"first start: the default size, centred on the primary work area",
       std::nullopt,
       {kPrimary, kRight},
       {1280, 820, ScreenPoint{320, 145}, false}},
      {"first start on a small screen keeps the default size, corner on the screen",
       std::nullopt,
       {ScreenRect{0, 0, 1024, 768}},
       {1280, 820, ScreenPoint{0, 0}, false}},
      {"first start without monitor facts: the platform places it",
       std::nullopt,
       {},
       {1280, 820, std::nullopt, false}},
      {"saved on the primary",
       WindowPlacement{{100, 80, 900, 700}, false},
       {kPrimary, kRight},
       {900, 700, ScreenPoint{100, 80}, false}},
      {"saved on the second monitor, maximised",
       WindowPlacement{{2000, 100, 1000, 800}, true},
       {kPrimary, kRight},
       {1000, 800, ScreenPoint{2000, 100}, true}},
      {"saved on a monitor that is gone: centred, shrunk to the primary, still maximised",
       WindowPlacement{{2000, 100, 1200, 1100}, true},
       {kPrimary},
       {1200, 1050, ScreenPoint{360, 30}, true}},
      {"saved far away on no monitor at all",
       WindowPlacement{{-5000, -4000, 900, 700}, false},
       {kPrimary, kRight},
       {900, 700, ScreenPoint{510, 205}, false}},
      {"top edge above the work area (under the panel)",
       WindowPlacement{{100, 0, 900, 700}, false},
       {kPrimary},
       {900, 700, ScreenPoint{510, 205}, false}},
      {"top edge within the frame slack of the work area",
       WindowPlacement{{100, 24, 900, 700}, false},
       {kPrimary},
       {900, 700, ScreenPoint{100, 24}, false}},
      {"top edge so low that no title bar is left",
       WindowPlacement{{100, 1060, 900, 700}, false},
       {kPrimary},
       {900, 700, ScreenPoint{510, 205}, false}},
      {"only a sliver of the top edge left at the side",
       WindowPlacement{{-880, 100, 900, 700}, false},
       {kPrimary},
       {900, 700, ScreenPoint{510, 205}, false}},
      {"enough of the top edge left at the side to grab",
       WindowPlacement{{-800, 100, 900, 700}, false},
       {kPrimary},
       {900, 700, ScreenPoint{-800, 100}, false}},
      {"spanning two monitors stays as it was, larger than either",
       WindowPlacement{{1500, 100, 1600, 900}, false},
       {kPrimary, kRight},
       {1600, 900, ScreenPoint{1500, 100}, false}},
      {"a saved size below the minimum grows to it",
       WindowPlacement{{100, 80, 200, 300}, false},
       {kPrimary},
       {380, 560, ScreenPoint{100, 80}, false}},
  };
  for (const auto& c : cases) {
    const auto start = decide_start_placement(c.saved, c.areas, kSizes);
    EXPECT_EQ(start.width, c.expected.width) << c.what;
    EXPECT_EQ(start.height, c.expected.height) << c.what;
    EXPECT_EQ(start.position, c.expected.position) << c.what;
    EXPECT_EQ(start.maximized, c.expected.maximized) << c.what;
  }
}

class WindowPlacementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // Other build folders may run this test at the same time.
    folder_ = std::filesystem::temp_directory_path() /
              ("window-placement-" + std::to_string(std::random_device()()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(WindowPlacementFile, SavedPlacementComesBackAndDamageReadsAsNone) {
  EXPECT_EQ(load_window_placement(folder_.string()), std::nullopt);
  const WindowPlacement placement{{40, 50, 1000, 700}, false};
  save_window_placement(folder_.string(), placement);
  EXPECT_EQ(load_window_placement(folder_.string()), placement);
  EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(kWindowPlacementFileName) + ".new")));

  std::ofstream(folder_ / kWindowPlacementFileName, std::ios::trunc) << "x=40\ny=";
  EXPECT_EQ(load_window_placement(folder_.string()), std::nullopt);
}

TEST_F(WindowPlacementFile, SavingIntoAMissingFolderChangesNothing) {
  save_window_placement((folder_ / "missing").string(), WindowPlacement{{1, 2, 900, 700}, false});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

}  // namespace
}  // namespace zentario::host
