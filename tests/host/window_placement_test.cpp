// The main window's remembered placement: the text kept in the profile, and
// the rule deciding what of it still fits the monitors at the next start.
#include "host/window_placement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/window_placement_file.h"

namespace zentario::host {
namespace {

// The default size 1280 x 820 and the minimum 380 x 560, as the cases below show: a first start
// gets 1280 x 820, and a saved 200 x 300 grows to 380 x 560.
constexpr WindowSizes kSizes{1280, 820, 380, 560};
// A 1920 x 1080 primary with a panel at the top, and a 1280 x 1024 monitor
// to its right.
const ScreenRect kPrimary{0, 30, 1920, 1050};
// The right monitor starts where the primary ends, x = 1920, and reaches y = 0, while the
// primary's work area begins at y = 30 below its panel.
const ScreenRect kRight{1920, 0, 1280, 1024};

TEST(WindowPlacementText, RoundTripsAndRejectsDamage) {
  for (const WindowPlacement& placement :
       {WindowPlacement{ScreenPoint{-1200, 45}, {900, 700}, true},
        WindowPlacement{std::nullopt, {900, 700}, false}}) {
    // Serialising and parsing again must give back an equal placement, both with and without a
    // position.
    EXPECT_EQ(parse_window_placement(serialize_window_placement(placement)), placement);
  }
  // Without a position, x and y are left out entirely, and the keys come in a fixed order with a
  // newline after each.
  EXPECT_EQ(serialize_window_placement({std::nullopt, {900, 700}, false}),
            "width=900\nheight=700\nmaximized=false\n");

  struct Case {
    const char* text;
    std::optional<WindowPlacement> expected;
  };
  // The parser accepts keys in any order, CRLF line ends, unknown keys and a final line without an
  // end. It returns nothing when a required key is missing or only one coordinate is given. It
  // also rejects a state other than true or false, non-digits (letter O in "1O"), an empty value,
  // a leading space, a size of zero or less, a width too large for an int, and a height of
  // 9999999.
  const std::vector<Case> cases = {
      {"x=10\ny=20\nwidth=900\nheight=700\nmaximized=false\n",
       WindowPlacement{ScreenPoint{10, 20}, {900, 700}, false}},
      // Order, Windows line ends, unknown lines and a missing last line end.
      {"maximized=true\r\nversion=2\r\nheight=700\r\nwidth=900\r\ny=-5\r\nx=3",
       WindowPlacement{ScreenPoint{3, -5}, {900, 700}, true}},
      // Saved where the display had no positions.
      {"width=900\nheight=700\nmaximized=true\n", WindowPlacement{std::nullopt, {900, 700}, true}},
      {"", std::nullopt},
      {"x=10\ny=20\nwidth=900\nmaximized=false\n", std::nullopt},        // no height
      {"x=10\ny=20\nwidth=900\nheight=700\n", std::nullopt},             // no state
      {"x=10\nwidth=900\nheight=700\nmaximized=false\n", std::nullopt},  // half a position
      {"y=10\nwidth=900\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=20\nwidth=900\nheight=700\nmaximized=yes\n", std::nullopt},
      {"x=1O\ny=20\nwidth=900\nheight=700\nmaximized=false\n", std::nullopt},
      {"x=10\ny=\nwidth=900\nheight=700\nmaximized=false\n", std::nullopt},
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

// A frame like Windows' for an overlapped window at 100 %.
constexpr FrameInsets kWindowsFrame{8, 31, 8, 8};

// Builds a Screens value: global positions on and no window frame unless a test asks for them.
Screens screens(std::vector<ScreenRect> areas, bool global_positions = true,
                FrameInsets frame = FrameInsets{0, 0, 0, 0}) {
  Screens screens;
  screens.work_areas = std::move(areas);
  screens.global_positions = global_positions;
  screens.frame = frame;
  return screens;
}

// A saved placement with a position, restored unmaximised unless stated otherwise.
WindowPlacement saved_at(int x, int y, int width, int height, bool maximized = false) {
  return {ScreenPoint{x, y}, {width, height}, maximized};
}

struct StartCase {
  const char* what;
  std::optional<WindowPlacement> saved;
  Screens screens;
  StartPlacement expected;
};

// Fields are compared one by one, so a failure shows which field went wrong and in which case.
void expect_starts(const std::vector<StartCase>& cases) {
  for (const auto& c : cases) {
    const auto start = decide_start_placement(c.saved, c.screens, kSizes);
    EXPECT_EQ(start.width, c.expected.width) << c.what;
    EXPECT_EQ(start.height, c.expected.height) << c.what;
    EXPECT_EQ(start.position, c.expected.position) << c.what;
    EXPECT_EQ(start.maximized, c.expected.maximized) << c.what;
  }
}

TEST(StartPlacement, KeepsWhatStillFitsTheMonitors) {
  const Screens both = screens({kPrimary, kRight});
  const Screens primary = screens({kPrimary});
  // Worked example for the first case: centring 1280 x 820 on the primary's work area gives x =
  // (1920 - 1280) / 2 = 320 and y = 30 + (1050 - 820) / 2 = 145. The same arithmetic places 900 x
  // 700 at 510, 205. For the gone monitor, the height 1100 shrinks to 1050, so the window sits at
  // y = 30 and x = (1920 - 1200) / 2 = 360. A top edge at y = 24 is within the frame slack and
  // kept, while y = 0 is not. At x = -880 only 20 px of a 900 px top edge are on the area and the
  // window is centred, but at -800 there are 100 px and it is moved to x = 0. A 1000 x 800 window
  // at y = 500 on the 1024-high right monitor moves up to 1024 - 800 = 224.
  expect_starts({
      {"first start: the default size, centred on the primary work area",
       std::nullopt,
       both,
       {1280, 820, ScreenPoint{320, 145}, false}},
      {"first start without monitor facts: the platform places it",
       std::nullopt,
       screens({}),
       {1280, 820, std::nullopt, false}},
      {"saved on the primary",
       saved_at(100, 80, 900, 700),
       both,
       {900, 700, ScreenPoint{100, 80}, false}},
      {"saved on the second monitor, maximised",
       saved_at(2000, 100, 1000, 800, true),
       both,
       {1000, 800, ScreenPoint{2000, 100}, true}},
      {"saved on a monitor that is gone: centred, shrunk to the primary, still maximised",
       saved_at(2000, 100, 1200, 1100, true),
       primary,
       {1200, 1050, ScreenPoint{360, 30}, true}},
      {"saved far away on no monitor at all",
       saved_at(-5000, -4000, 900, 700),
       both,
       {900, 700, ScreenPoint{510, 205}, false}},
      {"top edge above the work area (under the panel)",
       saved_at(100, 0, 900, 700),
       primary,
       {900, 700, ScreenPoint{510, 205}, false}},
      {"top edge within the frame slack of the work area",
       saved_at(100, 24, 900, 700),
       primary,
       {900, 700, ScreenPoint{100, 24}, false}},
      {"top edge so low that no title bar is left",
       saved_at(100, 1060, 900, 700),
       primary,
       {900, 700, ScreenPoint{510, 205}, false}},
      {"only a sliver of the top edge left at the side",
       saved_at(-880, 100, 900, 700),
       primary,
       {900, 700, ScreenPoint{510, 205}, false}},
      {"enough of the top edge to grab, the rest off the side: moved onto the area",
       saved_at(-800, 100, 900, 700),
       primary,
       {900, 700, ScreenPoint{0, 100}, false}},
      {"running off the bottom of the second monitor: moved up onto it",
       saved_at(2000, 500, 1000, 800),
       both,
       {1000, 800, ScreenPoint{2000, 224}, false}},
      {"a saved size below the minimum grows to it",
       saved_at(100, 80, 200, 300),
       primary,
       {380, 560, ScreenPoint{100, 80}, false}},
  });
}

// Sizes are clamped to the work area the window is placed on, down to the minimum. For two
// monitors the choice follows where most of the top edge lies. With x = 1500 and width 1600, the
// edge spans 420 px of the primary and 1180 px of the right monitor, so the width becomes 1280 at
// x = 1920. With x = 600 the primary holds 1320 px, and the window moves left to 1920 - 1600 =
// 320. When the minimum is larger than the area, the window keeps the minimum and goes to the
// area's top-left corner.
TEST(StartPlacement, FitsEverySizeToTheWorkAreaItLandsOn) {
  const Screens both = screens({kPrimary, kRight});
  const Screens small = screens({ScreenRect{0, 0, 1600, 1000}});
  // With kWindowsFrame the frame is counted inside the area: the width is 1600 - 8 - 8 = 1584 and
  // the height is 1000 - 31 - 8 = 961. The expected position is the frame's outer corner. Centring
  // the outer 1296 x 859 gives x = (1920 - 1296) / 2 = 312 and y = 30 + (1050 - 859) / 2 = 125,
  // with the half pixel dropped.
  expect_starts({
      {"a huge saved size on a small screen",
       saved_at(0, 0, 7680, 4320),
       small,
       {1600, 1000, ScreenPoint{0, 0}, false}},
      {"a huge saved size, maximised: its normal bounds fit too",
       saved_at(0, 0, 7680, 4320, true),
       small,
       {1600, 1000, ScreenPoint{0, 0}, true}},
      {"huge on the second monitor: fitted to that one",
       saved_at(1920, 0, 7680, 4320),
       both,
       {1280, 1024, ScreenPoint{1920, 0}, false}},
      {"spanning two monitors: fitted to the one holding most of its top edge",
       saved_at(1500, 100, 1600, 900),
       both,
       {1280, 900, ScreenPoint{1920, 100}, false}},
      {"spanning two monitors, mostly on the primary",
       saved_at(600, 100, 1600, 900),
       both,
       {1600, 900, ScreenPoint{320, 100}, false}},
      {"huge and on no monitor: fitted to the primary",
       saved_at(-5000, -4000, 7680, 4320),
       both,
       {1920, 1050, ScreenPoint{0, 30}, false}},
      {"a zero or negative saved size is the minimum",
       WindowPlacement{ScreenPoint{100, 80}, {0, -700}, false},
       both,
       {380, 560, ScreenPoint{100, 80}, false}},
      {"first start on a smaller screen: fitted",
       std::nullopt,
       screens({ScreenRect{0, 0, 1024, 768}}),
       {1024, 768, ScreenPoint{0, 0}, false}},
      {"first start on a screen lower than the minimum: the minimum, top-left on the area",
       std::nullopt,
       screens({ScreenRect{0, 0, 800, 500}}),
       {800, 560, ScreenPoint{0, 0}, false}},
      {"a minimum larger than the work area both ways",
       saved_at(50, 50, 900, 700),
       screens({ScreenRect{10, 20, 300, 400}}),
       {380, 560, ScreenPoint{10, 20}, false}},
      {"the frame is kept inside the area too",
       saved_at(0, 0, 7680, 4320),
       screens(small.work_areas, true, kWindowsFrame),
       {1584, 961, ScreenPoint{0, 0}, false}},
      {"first start centred with its frame",
       std::nullopt,
       screens(both.work_areas, true, kWindowsFrame),
       {1280, 820, ScreenPoint{312, 125}, false}},
  });
}

TEST(StartPlacement, UsesPositionsOnlyWhereTheDisplayHasThem) {
  const Screens wayland = screens({ScreenRect{0, 0, 1600, 1000}}, false);
  // Without global positions no position is ever returned, but sizes are still fitted to the work
  // area, for example 7680 x 4320 becomes 1600 x 1000. A placement saved without a position that
  // opens where positions exist is centred like a first start: 510, 205.
  expect_starts({
      {"without global positions the compositor places the window",
       saved_at(100, 80, 900, 700, true),
       wayland,
       {900, 700, std::nullopt, true}},
      {"saved there without a position",
       WindowPlacement{std::nullopt, {900, 700}, false},
       wayland,
       {900, 700, std::nullopt, false}},
      {"a huge size still fits the primary",
       saved_at(0, 0, 7680, 4320),
       wayland,
       {1600, 1000, std::nullopt, false}},
      {"first start on a small output",
       std::nullopt,
       screens({ScreenRect{0, 0, 800, 500}}, false),
       {800, 560, std::nullopt, false}},
      {"last closed where there were no positions, now opened where there are: centred",
       WindowPlacement{std::nullopt, {900, 700}, false},
       screens({kPrimary}),
       {900, 700, ScreenPoint{510, 205}, false}},
  });
}

TEST(ScreenPoint, TakesOnlyPointsSomeScreenCouldHave) {
  const double infinity = std::numeric_limits<double>::infinity();
  // Coordinates are floored, not truncated toward zero, so -0.5 becomes -1. Values as large as
  // ±1048576 are still accepted.
  EXPECT_EQ(screen_point(5.7, -0.5), (ScreenPoint{5, -1}));
  EXPECT_EQ(screen_point(-1048576, 1048576), (ScreenPoint{-1048576, 1048576}));
  // Values far beyond any screen, infinities, NaN, and 3e9, which is past the int range, all give
  // no point.
  for (const auto& [x, y] :
       {std::pair{1e300, 0.0}, std::pair{0.0, -1e300}, std::pair{infinity, 0.0},
        std::pair{0.0, -infinity}, std::pair{std::nan(""), 0.0}, std::pair{3e9, 3e9}}) {
    EXPECT_EQ(screen_point(x, y), std::nullopt) << x << "," << y;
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
  const WindowPlacement placement{ScreenPoint{40, 50}, {1000, 700}, false};
  save_window_placement(folder_.string(), placement);
  EXPECT_EQ(load_window_placement(folder_.string()), placement);
  // After a save no ".new" sibling of the placement file is left in the folder.
  EXPECT_FALSE(std::filesystem::exists(folder_ / (std::string(kWindowPlacementFileName) + ".new")));

  // A file cut off in the middle of a line reads as no placement rather than failing.
  std::ofstream(folder_ / kWindowPlacementFileName, std::ios::trunc) << "x=40\ny=";
  EXPECT_EQ(load_window_placement(folder_.string()), std::nullopt);
}

TEST_F(WindowPlacementFile, SavingIntoAMissingFolderChangesNothing) {
  // Saving into a folder that does not exist neither throws nor creates the folder.
  save_window_placement((folder_ / "missing").string(),
                        WindowPlacement{ScreenPoint{1, 2}, {900, 700}, false});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

}  // namespace
}  // namespace zentario::host
