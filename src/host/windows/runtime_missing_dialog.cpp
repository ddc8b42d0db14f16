#include "host/windows/runtime_missing_dialog.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include <string>

namespace zentario::host {
namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG* config, int* button,
                                              int* radio_button, BOOL* verification);

std::wstring dialog_text() {
  const std::wstring page(kWebViewDownloadPage);
  return L"Could not find the WebView2 Runtime.\n"
         L"\n"
         L"Make sure it is installed or download it from <A href=\"" +
         page + L"\">" + page +
         L"</A>\n"
         L"\n"
         L"You may have it installed on another user account, but it is not available for this "
         L"one.\n";
}

// Opens a clicked link with the default handler; the dialog stays open.
HRESULT CALLBACK on_dialog_event(HWND, UINT notification, WPARAM, LPARAM lparam, LONG_PTR) {
  if (notification == TDN_HYPERLINK_CLICKED) {
    ShellExecuteW(nullptr, nullptr, reinterpret_cast<const wchar_t*>(lparam), nullptr, nullptr,
                  SW_SHOWNORMAL);
  }
  return S_OK;
}

}  // namespace

void show_runtime_missing_dialog() {
  // Task dialogs live in Common Controls 6, which the manifest selects; looked
  // up at run time so that a missing export cannot stop the program loading.
  HMODULE controls = LoadLibraryW(L"comctl32.dll");
  if (controls == nullptr) return;
  auto task_dialog = reinterpret_cast<TaskDialogIndirectFn>(
      reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
  if (task_dialog == nullptr) return;

  const std::wstring text = dialog_text();
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = nullptr;
  config.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = L"Error";
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszMainInstruction = nullptr;
  config.pszContent = text.c_str();
  config.pfCallback = on_dialog_event;
  int button = 0;
  task_dialog(&config, &button, nullptr, nullptr);
}

}  // namespace zentario::host
