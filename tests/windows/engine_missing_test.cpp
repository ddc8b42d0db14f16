/*
 * Starts the program, expecting it to report a missing web engine runtime, and polls its top-level
 * windows until a dialog titled "Error" appears. It then checks that this dialog is the only
 * visible window and that its child texts hold the expected message. windows_of, texts_in and
 * child_with_text each walk windows through an enumeration callback whose LPARAM is the address of
 * a local on the caller's stack, valid only during that call. After OK is clicked, the test waits
 * for the child and checks its fail-fast status and its single diagnostic line.
 */
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_process.h"

namespace {

// Context shared with the EnumWindows callback: the process and optional title to match, and the
// matching windows collected in enumeration order.
struct Search {
  DWORD process;
  const wchar_t* title;
  std::vector<HWND> found;
};

// The program's visible top-level windows (with `title`, when given).
std::vector<HWND> windows_of(DWORD process, const wchar_t* title = nullptr) {
  Search search{process, title, {}};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        // Returning TRUE keeps enumerating, so windows of other processes and hidden windows are
        // skipped rather than ending the walk.
        if (owner != s.process || !IsWindowVisible(window)) return TRUE;
        // Titles longer than 255 characters are truncated, so they never equal a longer wanted
        // title.
        wchar_t text[256] = {};
        GetWindowTextW(window, text, 256);
        // A null title matches every visible window of the process.
        if (s.title == nullptr || std::wstring(text) == s.title) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<std::wstring> texts_in(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM context) -> BOOL {
        // The reported length may overestimate, so the buffer gets one extra slot for the
        // terminator and is then shrunk to the count actually copied, leaving no trailing nulls;
        // for a length of 5 the buffer holds 6 and is resized to 5.
        const int length = GetWindowTextLengthW(child);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(child, text.data(), length + 1)));
        reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// Returns the first descendant of dialog whose text equals wanted, or null when none does.
HWND child_with_text(HWND dialog, const std::wstring& wanted) {
  std::pair<const std::wstring*, HWND> search{&wanted, nullptr};
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<std::pair<const std::wstring*, HWND>*>(context);
        // Texts of 64 or more characters are cut to 63, so long labels can't match.
        wchar_t text[64] = {};
        GetWindowTextW(child, text, 64);
        if (*s.first == text) {
          s.second = child;
          // FALSE stops the enumeration at the first match.
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.second;
}

std::string narrow(const std::wstring& text) {
  // Each wide character is narrowed by truncation, which is only faithful for ASCII.
  return std::string(text.begin(), text.end());  // the texts checked here are ASCII
}

// Without the WebView2 runtime the user sees the task dialog before any
// window of the program; once it is dismissed the program ends through the
// fatal path with the setup diagnostic.
TEST(EngineMissing, ShowsTheDialogThenEndsThroughTheFatalPath) {
  zentario::testing::Child program(PROGRAM_FILE);
  ASSERT_TRUE(program.started());

  HWND dialog = nullptr;
  // Polls up to 1200 times with 100 ms pauses, about two minutes, before giving up.
  for (int attempt = 0; attempt < 1200 && dialog == nullptr; ++attempt) {
    const auto found = windows_of(program.id(), L"Error");
    if (!found.empty())
      dialog = found.front();
    else
      Sleep(100);
  }
  ASSERT_NE(dialog, nullptr) << "no dialog titled \"Error\" appeared";
  // Without a title, every visible top-level window of the process is listed; the dialog must be
  // the only one.
  EXPECT_EQ(windows_of(program.id()), std::vector<HWND>{dialog}) << "another window is shown";

  std::string shown;
  // Each child's text is bracketed, so the expected message must match one whole control text,
  // including its trailing newline.
  for (const auto& text : texts_in(dialog)) shown += "[" + narrow(text) + "]";
  const std::string page = "https://developer.microsoft.com/microsoft-edge/webview2/";
  EXPECT_THAT(shown, ::testing::HasSubstr(
                         "[Could not find the WebView2 Runtime.\n\nMake sure it is installed or "
                         "download it from <A href=\"" +
                         page + "\">" + page +
                         "</A>\n\nYou may have it installed on another user account, but it is "
                         "not available for this one.\n]"));

  HWND ok = child_with_text(dialog, L"OK");
  ASSERT_NE(ok, nullptr) << shown;
  // BM_CLICK is sent synchronously, pressing OK as a user would and dismissing the dialog.
  SendMessageW(ok, BM_CLICK, 0, 0);

  const auto result = program.wait();
  // 0xC0000409 is the fail-fast status, not an exit code the program chose.
  EXPECT_EQ(result.exit_status, 0xC0000409u);
  EXPECT_EQ(
      result.output,
      "Failed to setup app: Could not find the webview runtime, make sure it is installed\r\n");
}

}  // namespace
