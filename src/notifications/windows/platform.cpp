// windows.h must come before the other system headers.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "base/windows/system_error.h"
#include "notifications/platform.h"
#include "notifications/serial_toast_poster.h"
#include "notifications/windows/combase_functions.h"
#include "notifications/windows/winrt_toast_poster.h"

namespace zentario::notifications {
namespace {

// The true major version: RtlGetVersion is not subject to the compatibility
// shims that make GetVersionEx report older systems. 0 when unknown.
unsigned windows_major_version() {
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  // ntdll.dll is already mapped into every Windows process, so it is only looked up, never loaded
  // or freed.
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return 0;
  auto get_version = reinterpret_cast<RtlGetVersionFn>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (get_version == nullptr) return 0;
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // RtlGetVersion returns STATUS_SUCCESS, which is 0, on success; anything else gives the unknown
  // version.
  if (get_version(&version) != 0) return 0;
  return version.dwMajorVersion;
}

}  // namespace

Expected<std::string> executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return make_error("GetModuleFileNameW failed (os error " + std::to_string(GetLastError()) +
                        ")");
    // GetModuleFileNameW returns the full buffer size when it cuts the path short, so only a
    // shorter length means it fit. A 300-character path first fills all 260 slots, then fits once
    // the buffer doubles to 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Cuts at the last separator of either kind to drop the file name; with no separator the whole
  // path stays.
  const auto slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) path.resize(slash);
  return zentario::windows::narrow(path);
}

void name_current_thread(std::string_view name) {
  // SetThreadDescription exists from Windows 10 1607; look it up.
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  auto set_description = reinterpret_cast<SetThreadDescriptionFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description == nullptr) return;
  // SetThreadDescription takes a wide string, and its result is ignored, so naming is best effort.
  const std::wstring wide = zentario::windows::widen(name);
  set_description(GetCurrentThread(), wide.c_str());
}

// The product name parameter is unnamed, so this platform does not use it.
std::shared_ptr<ToastPoster> make_system_toast_poster(std::string) {
  auto functions = windows::combase_functions();
  if (!functions) {
    // Without the Windows Runtime (Windows before 8) every toast reports why.
    return std::make_shared<SerialToastPoster>([reason = functions.error()](const ToastRequest&) {
      return ToastOutcome{ToastOutcome::Kind::Failed, {}, reason};
    });
  }
  auto poster =
      std::make_shared<windows::WinRtToastPoster>(std::move(*functions), windows_major_version());
  // The lambda's copy of the shared_ptr keeps the WinRT poster alive for every show call,
  // including one on a watched toast's thread that outlives the queue.
  return std::make_shared<SerialToastPoster>(
      [poster](const ToastRequest& request) { return poster->post(request); });
}

}  // namespace zentario::notifications
