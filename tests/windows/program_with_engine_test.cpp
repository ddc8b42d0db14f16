// The whole program with the engine double beside it: it opens its one window
// with the page scripts in their order, loads the application address, hands
// a link the page sends out to the user's browser, and ends with status 0
// when the window is closed.
#include <windows.h>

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
  EXPECT_GE(module_scripts, 2) << "the opener's and the notifications' scripts";

  // The link: the desktop bridge script makes the navigation, the policy
  // cancels it and the opener hands the address to the browser.
  EXPECT_THAT(scripts.back(), HasSubstr("'zentario-open:' + encodeURIComponent(address)"));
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

}  // namespace
