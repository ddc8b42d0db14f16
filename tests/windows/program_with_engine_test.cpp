// The whole program with the engine double beside it: it opens its one window
// with the page scripts in their order, loads the application address, hands
// a link the page sends out to the user's browser, and ends with status 0
// when the window is closed. A second start hands over to the first.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "config/build_settings.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Search {
  DWORD process;
  HWND found = nullptr;
};

HWND main_window_of(DWORD process) {
  Search search{process};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (owner != s.process || !IsWindowVisible(window) || std::wstring(title) != L"ZENTARIO AI")
          return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The main window's remembered placement in the program's profile; each test
// that reads the first start's size begins without one.
std::filesystem::path placement_file() {
  PWSTR folder = nullptr;
  SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path / std::string(zentario::config::build::kApplicationIdentifier) / "window-placement";
}

struct Bounds {
  POINT corner;  // outer
  SIZE client;
  bool operator==(const Bounds& other) const {
    return corner.x == other.corner.x && corner.y == other.corner.y &&
           client.cx == other.client.cx && client.cy == other.client.cy;
  }
};

Bounds bounds_of(HWND window) {
  RECT outer{};
  RECT client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  return {{outer.left, outer.top}, {client.right, client.bottom}};
}

template <typename Condition>
bool eventually(Condition condition) {
  for (int attempt = 0; attempt < 1200; ++attempt) {
    if (condition()) return true;
    Sleep(100);
  }
  return condition();
}

// A click on a link to another site, as the desktop bridge script turns it
// into a navigation: 'zentario-open:' + encodeURIComponent(address).
constexpr char kLinkAddress[] = "https://example.org/docs?q=1&lang=fr";
constexpr wchar_t kLinkNavigation[] =
    L"zentario-open:https%3A%2F%2Fexample.org%2Fdocs%3Fq%3D1%26lang%3Dfr";

// Wine's browser launcher hands each address to a recorder instead of a browser.
void record_opened_addresses() {
  const std::wstring recorder = OPEN_RECORDER;
  for (const wchar_t* list : {L"Browsers", L"Mailers"}) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", list, REG_SZ,
                              recorder.c_str(),
                              static_cast<DWORD>((recorder.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }
  DeleteFileW(OPENED_LOG);
}

TEST(ProgramWithEngine, OpensTheWindowWithThePageScriptsFollowsALinkOutAndEndsWhenItCloses) {
  std::filesystem::remove(placement_file());
  wchar_t own_path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, own_path, MAX_PATH);
  const std::filesystem::path journal =
      std::filesystem::path(own_path).parent_path() / L"program-journal";
  std::filesystem::remove_all(journal);
  std::filesystem::create_directories(journal);
  SetEnvironmentVariableW(L"ZENTARIO_ENGINE_JOURNAL", journal.wstring().c_str());
  SetEnvironmentVariableW(L"ZENTARIO_ENGINE_PAGE_NAVIGATES", kLinkNavigation);
  record_opened_addresses();

  zentario::testing::Child program(L"zentario-ai.exe");
  ASSERT_TRUE(program.started());
  HWND window = nullptr;
  for (int attempt = 0; attempt < 1200 && window == nullptr; ++attempt) {
    window = main_window_of(program.id());
    if (window == nullptr) Sleep(100);
  }
  ASSERT_NE(window, nullptr) << "no window titled \"ZENTARIO AI\"";
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 1280);
  EXPECT_EQ(client.bottom, 820);

  // The window shows before the engine is ready; the first navigation comes
  // after every script is in place.
  for (int attempt = 0; attempt < 1200 && !std::filesystem::exists(journal / L"navigations.txt");
       ++attempt) {
    Sleep(100);
  }
  const std::string navigations = read_file(journal / L"navigations.txt");
  EXPECT_EQ(navigations, std::string(zentario::config::build::kApplicationAddress) + "\n");
  std::vector<std::string> scripts;
  for (int n = 1; std::filesystem::exists(journal / ("script-" + std::to_string(n) + ".js")); ++n)
    scripts.push_back(read_file(journal / ("script-" + std::to_string(n) + ".js")));
  ASSERT_GE(scripts.size(), 6u);
  EXPECT_THAT(scripts.front(), HasSubstr("Object.defineProperty(window, 'ipc'"));
  EXPECT_THAT(scripts[1], HasSubstr("isZentarioShell"));
  EXPECT_THAT(scripts.back(), HasSubstr("__ZENTARIO_DESKTOP"));
  int module_scripts = 0;
  for (const auto& script : scripts) {
    EXPECT_THAT(script, Not(HasSubstr("__TEMPLATE_"))) << script.substr(0, 200);
    if (script.rfind("(function () { ", 0) == 0) ++module_scripts;
  }
  EXPECT_GE(module_scripts, 2) << "the notifications' and the drag regions' scripts";

  // The link: the desktop bridge script makes the navigation, the policy
  // cancels it and the opener hands the address to the browser.
  EXPECT_THAT(scripts.back(), HasSubstr("'zentario-open:' + encode(address)"));
  std::string opened;
  for (int attempt = 0; attempt < 1200 && opened.find('\n') == std::string::npos; ++attempt) {
    opened = read_file(OPENED_LOG);
    if (opened.find('\n') == std::string::npos) Sleep(100);
  }
  EXPECT_EQ(opened, std::string(kLinkAddress) + "\n");
  EXPECT_THAT(read_file(journal / L"page-navigations.txt"), HasSubstr(" cancelled\n"));

  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto result = program.wait();
  EXPECT_EQ(result.exit_status, 0u) << result.output;
  SetEnvironmentVariableW(L"ZENTARIO_ENGINE_JOURNAL", nullptr);
  SetEnvironmentVariableW(L"ZENTARIO_ENGINE_PAGE_NAVIGATES", nullptr);
}

TEST(ProgramWithEngine, ASecondStartRestoresTheFirstWindowAndEnds) {
  zentario::testing::Child first(L"zentario-ai.exe");
  ASSERT_TRUE(first.started());
  HWND window = nullptr;
  ASSERT_TRUE(eventually([&] { return (window = main_window_of(first.id())) != nullptr; }))
      << "no window titled \"ZENTARIO AI\"";
  ShowWindow(window, SW_MINIMIZE);
  ASSERT_TRUE(eventually([&] { return IsIconic(window) != FALSE; }));

  zentario::testing::Child second(L"zentario-ai.exe");
  ASSERT_TRUE(second.started());
  const auto handed_over = second.wait();
  EXPECT_EQ(handed_over.exit_status, 0u) << handed_over.output;
  EXPECT_TRUE(eventually([&] { return IsIconic(window) == FALSE; })) << "still minimised";
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(main_window_of(first.id()), window);

  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto result = first.wait();
  EXPECT_EQ(result.exit_status, 0u) << result.output;
}

HWND start_and_find_window(zentario::testing::Child& program) {
  HWND window = nullptr;
  eventually([&] { return (window = main_window_of(program.id())) != nullptr; });
  return window;
}

void close_and_wait(HWND window, zentario::testing::Child& program) {
  PostMessageW(window, WM_CLOSE, 0, 0);
  const auto result = program.wait();
  EXPECT_EQ(result.exit_status, 0u) << result.output;
}

TEST(ProgramWithEngine, TheWindowReopensWhereItWasLeft) {
  std::filesystem::remove(placement_file());
  Bounds moved{};
  {
    zentario::testing::Child program(L"zentario-ai.exe");
    HWND window = start_and_find_window(program);
    ASSERT_NE(window, nullptr);
    // A client area of 900 x 700 with its frame's corner at (100, 80).
    RECT outer{0, 0, 900, 700};
    AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 100, 80, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(eventually([&] { return bounds_of(window).client.cx == 900; }));
    moved = bounds_of(window);
    EXPECT_EQ(moved, (Bounds{{100, 80}, {900, 700}}));
    close_and_wait(window, program);
  }
  {
    zentario::testing::Child program(L"zentario-ai.exe");
    HWND window = start_and_find_window(program);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(bounds_of(window), moved);
    EXPECT_FALSE(IsZoomed(window));
    ShowWindowAsync(window, SW_MAXIMIZE);
    ASSERT_TRUE(eventually([&] { return IsZoomed(window) != FALSE; }));
    close_and_wait(window, program);
  }
  {
    zentario::testing::Child program(L"zentario-ai.exe");
    HWND window = start_and_find_window(program);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsZoomed(window));
    // Leaving the maximised state goes back to the bounds from before.
    ShowWindowAsync(window, SW_RESTORE);
    EXPECT_TRUE(eventually([&] { return !IsZoomed(window) && bounds_of(window) == moved; }));
    close_and_wait(window, program);
  }
  std::filesystem::remove(placement_file());
}

TEST(ProgramWithEngine, AHugeSavedSizeOpensWithinTheWorkArea) {
  std::filesystem::create_directories(placement_file().parent_path());
  {
    std::ofstream file(placement_file(), std::ios::binary | std::ios::trunc);
    file << "x=0\ny=0\nwidth=7680\nheight=4320\nmaximized=false\n";
  }
  zentario::testing::Child program(L"zentario-ai.exe");
  HWND window = start_and_find_window(program);
  ASSERT_NE(window, nullptr);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor));
  const RECT& work = monitor.rcWork;
  RECT outer{};
  GetWindowRect(window, &outer);
  // The whole frame on the work area, and the client area as large as that leaves.
  EXPECT_GE(outer.left, work.left);
  EXPECT_GE(outer.top, work.top);
  EXPECT_LE(outer.right, work.right);
  EXPECT_LE(outer.bottom, work.bottom);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
  const Bounds bounds = bounds_of(window);
  EXPECT_EQ(bounds.client.cx, (work.right - work.left) - (frame.right - frame.left));
  EXPECT_EQ(bounds.client.cy, (work.bottom - work.top) - (frame.bottom - frame.top));
  close_and_wait(window, program);
  std::filesystem::remove(placement_file());
}

}  // namespace
