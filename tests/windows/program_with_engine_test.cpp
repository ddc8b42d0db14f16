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

#include <sddl.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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
        // Only then the title: asking a window of this process for it waits
        // for the window's thread, which may be stuck on purpose.
        if (owner != s.process || !IsWindowVisible(window)) return TRUE;
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        if (std::wstring(title) != L"ZENTARIO AI") return TRUE;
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

// The program's top-level windows titled `title` (a dialog of the program).
HWND window_titled(DWORD process, const std::wstring& title) {
  struct TitleSearch {
    DWORD process;
    const std::wstring* title;
    HWND found = nullptr;
  } search{process, &title};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<TitleSearch*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s.process || !IsWindowVisible(window)) return TRUE;
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        if (*s.title != text) return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Every text shown inside a dialog, one after the other.
std::wstring dialog_text(HWND dialog) {
  std::wstring texts;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM context) -> BOOL {
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        *reinterpret_cast<std::wstring*>(context) += std::wstring(text) + L"\n";
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// Whoever holds the program's place in the session, played by the test: the
// named mutex the program takes (owned by this thread), and a window marked
// as the running instance's main window that either answers like any
// window of another program would, or never (its thread is stuck).
class PlaceHolder {
 public:
  explicit PlaceHolder(bool answers) {
    std::atomic<bool> ready{false};
    thread_ = std::thread([this, answers, &ready] {
      mutex_ = CreateMutexW(nullptr, TRUE, mutex_name().c_str());
      window_ = CreateWindowExW(0, L"STATIC", L"placeholder", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
      SetPropW(window_,
               (widen(zentario::config::build::kApplicationIdentifier) + L".main-window").c_str(),
               reinterpret_cast<HANDLE>(1));
      ready = true;
      while (!stop_) {
        if (!answers) {  // stuck: no message is taken
          Sleep(50);
          continue;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
      }
      DestroyWindow(window_);
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    });
    while (!ready) Sleep(10);
  }
  ~PlaceHolder() {
    stop_ = true;
    thread_.join();
  }

  static std::wstring widen(std::string_view text) {  // ASCII
    return std::wstring(text.begin(), text.end());
  }
  // The name the program gives its mutex: the identifier and the user's SID.
  static std::wstring mutex_name() {
    std::wstring name =
        L"Local\\" + widen(zentario::config::build::kApplicationIdentifier) + L".instance";
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
      wchar_t* sid = nullptr;
      if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
        name += L"." + std::wstring(sid);
        LocalFree(sid);
      }
    }
    CloseHandle(token);
    return name;
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
};

// A start that meets what it cannot hand over to shows `title` with
// `words`, and once the user presses OK ends with status 1 and no window.
void expect_refused(const std::wstring& title, const std::vector<std::wstring>& words) {
  zentario::testing::Child program(L"zentario-ai.exe");
  ASSERT_TRUE(program.started());
  HWND dialog = nullptr;
  ASSERT_TRUE(eventually([&] { return (dialog = window_titled(program.id(), title)) != nullptr; }))
      << "no dialog";
  const std::wstring text = dialog_text(dialog);
  for (const std::wstring& word : words)
    EXPECT_NE(text.find(word), std::wstring::npos) << std::string(text.begin(), text.end());
  EXPECT_EQ(main_window_of(program.id()), nullptr);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  const auto result = program.wait();
  EXPECT_EQ(result.exit_status, 1u) << result.output;
  EXPECT_THAT(result.output, HasSubstr(std::string(title.begin(), title.end())));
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

TEST(ProgramWithEngine, AWindowOfAnotherProgramInThePlaceIsNamedAndTheStartFails) {
  const PlaceHolder foreign(true);
  expect_refused(L"ZENTARIO AI cannot start",
                 {L"Another program (process " + std::to_wstring(GetCurrentProcessId()) + L")"});
}

TEST(ProgramWithEngine, AnInstanceThatDoesNotAnswerIsReportedAndNoSecondWindowOpens) {
  const PlaceHolder stuck(false);
  expect_refused(L"ZENTARIO AI is already running but does not respond",
                 {L"(process " + std::to_wstring(GetCurrentProcessId()) + L")"});
}

TEST(ProgramWithEngine, AProfileHeldByAnInstanceInAnotherSessionKeepsTheStartOut) {
  // Another session's instance: not in this session's mutex, only on the
  // profile's lock.
  const std::filesystem::path lock = placement_file().parent_path() / "instance.lock";
  std::filesystem::create_directories(lock.parent_path());
  HANDLE file = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  OVERLAPPED region{};
  region.OffsetHigh = 0x7FFFFFFF;
  ASSERT_TRUE(
      LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &region));
  expect_refused(L"ZENTARIO AI is already running", {L"outside this desktop session"});
  CloseHandle(file);

  // Released (the other instance ended, or left the file behind): a start runs.
  zentario::testing::Child program(L"zentario-ai.exe");
  HWND window = start_and_find_window(program);
  ASSERT_NE(window, nullptr);
  close_and_wait(window, program);
}

}  // namespace
