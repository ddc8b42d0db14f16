// The Win32 window back end's focus events follow the top-level window's
// activation: handing the keyboard focus to the engine's child window inside
// the active window is neither a focus nor a blur.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "host/windows/native_window.h"
#include "shell/platform_backends.h"
#include "ui_test_support.h"

namespace zentario::shell {
namespace {

using ::testing::ElementsAre;
using zentario::testing::activate;
using zentario::testing::make_top_window;
using zentario::testing::pump_until;

TEST(Win32WindowBackend, FocusAndBlurFollowTheWindowsActivation) {
  HWND main = make_top_window(L"main");
  HWND engine = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 30, main,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  HWND other = make_top_window(L"other");
  ASSERT_TRUE(activate(other));

  host::NativeWindow native{main, engine};
  auto backend = make_window_backend(&native);
  std::vector<WindowChange> seen;
  backend->on_change([&seen](WindowChange change) {
    if (change == WindowChange::Focused || change == WindowChange::Blurred) seen.push_back(change);
  });

  ASSERT_TRUE(activate(main));
  EXPECT_TRUE(backend->flags().focused);
  // The window hands the keyboard focus to the engine and back.
  SetFocus(engine);
  ASSERT_TRUE(pump_until([engine] { return GetFocus() == engine; }));
  SetFocus(main);
  SetFocus(engine);
  ASSERT_TRUE(pump_until([engine] { return GetFocus() == engine; }));
  EXPECT_THAT(seen, ElementsAre(WindowChange::Focused));

  ASSERT_TRUE(activate(other));
  EXPECT_FALSE(backend->flags().focused);
  ASSERT_TRUE(activate(main));
  EXPECT_THAT(seen,
              ElementsAre(WindowChange::Focused, WindowChange::Blurred, WindowChange::Focused));

  backend.reset();
  DestroyWindow(other);
  DestroyWindow(main);
}

}  // namespace
}  // namespace zentario::shell
