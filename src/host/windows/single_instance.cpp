#include "host/windows/single_instance.h"

#include <sddl.h>

#include <memory>
#include <vector>

#include "base/windows/system_error.h"

namespace zentario::host::windows {
namespace {

// The user's security identifier as text ("S-1-5-21-..."); empty when the
// process token cannot say, in which case the session alone scopes the name.
std::wstring user_sid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  std::unique_ptr<void, decltype(&CloseHandle)> owned(token, &CloseHandle);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  if (size == 0) return {};
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
    return {};
  std::wstring sid(text);
  LocalFree(text);
  return sid;
}

struct Search {
  std::wstring property;
  HWND found = nullptr;
};

BOOL CALLBACK find_instance_window(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<Search*>(context);
  if (GetPropW(window, search.property.c_str()) == nullptr) return TRUE;
  search.found = window;
  return FALSE;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& identifier) {
  // "Local\" keeps the name to this session; the SID keeps it to this user
  // (another account started in the same session runs its own instance).
  std::wstring name = L"Local\\" + zentario::windows::widen(identifier) + L".instance";
  if (const std::wstring sid = user_sid(); !sid.empty()) name += L"." + sid;
  mutex_ = CreateMutexW(nullptr, FALSE, name.c_str());
  running_elsewhere_ = mutex_ != nullptr && GetLastError() == ERROR_ALREADY_EXISTS;
}

SingleInstance::~SingleInstance() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

std::wstring instance_window_property(const std::string& identifier) {
  return zentario::windows::widen(identifier) + L".main-window";
}

UINT activation_message(const std::string& identifier) {
  return RegisterWindowMessageW((zentario::windows::widen(identifier) + L".activate").c_str());
}

void activate_running_instance(const std::string& identifier) {
  Search search{instance_window_property(identifier)};
  EnumWindows(find_instance_window, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return;
  // A process started by the user may hand its right to take the foreground
  // on; the running instance could not take it by itself.
  DWORD process = 0;
  GetWindowThreadProcessId(search.found, &process);
  AllowSetForegroundWindow(process);
  PostMessageW(search.found, activation_message(identifier), 0, 0);
}

}  // namespace zentario::host::windows
