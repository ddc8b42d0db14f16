// windows.h must come before the other system headers.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "lib/windows/system_error.h"
#include "notifications/platform.h"

namespace zentario::notifications {
namespace {

// Windows toasts go through the Windows Runtime's toast notifier, which this
// build does not reach yet: every toast reports a failure, which the service
// drops silently as it does a toast that Windows refuses.
class UnavailableToastPoster : public ToastPoster {
 public:
  ToastOutcome post(const ToastRequest&) override {
    ToastOutcome outcome;
    outcome.kind = ToastOutcome::Kind::Failed;
    outcome.error = "Windows toasts are not available in this build";
    return outcome;
  }
};

}  // namespace

Expected<std::string> executable_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return make_error("GetModuleFileNameW failed (os error " + std::to_string(GetLastError()) +
                        ")");
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const auto slash = path.find_last_of(L"\\/");
  if (slash != std::wstring::npos) path.resize(slash);
  return windows::narrow(path);
}

void name_current_thread(std::string_view name) {
  // SetThreadDescription exists from Windows 10 1607; look it up.
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  auto set_description = reinterpret_cast<SetThreadDescriptionFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description == nullptr) return;
  const std::wstring wide = windows::widen(name);
  set_description(GetCurrentThread(), wide.c_str());
}

std::shared_ptr<ToastPoster> make_system_toast_poster(std::string) {
  return std::make_shared<UnavailableToastPoster>();
}

}  // namespace zentario::notifications
