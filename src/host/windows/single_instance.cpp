#include "host/windows/single_instance.h"

#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/log.h"
#include "base/windows/system_error.h"

namespace zentario::host::windows {
namespace {

using Clock = std::chrono::steady_clock;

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

HWND instance_window(const std::string& identifier) {
  Search search{instance_window_property(identifier)};
  EnumWindows(guarded<find_instance_window>, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

DWORD milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

}  // namespace

SessionMutexInstance::SessionMutexInstance(std::string identifier, std::string profile_folder)
    : identifier_(std::move(identifier)), profile_folder_(std::move(profile_folder)) {}

SessionMutexInstance::~SessionMutexInstance() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

std::optional<MetInstance> SessionMutexInstance::take_or_ask() {
  // "Local\" keeps the name to this session; the SID keeps it to this user
  // (another account started in the same session runs its own instance).
  std::wstring name = L"Local\\" + zentario::windows::widen(identifier_) + L".instance";
  if (const std::wstring sid = user_sid(); !sid.empty()) name += L"." + sid;
  mutex_ = CreateMutexW(nullptr, TRUE, name.c_str());
  if (mutex_ == nullptr) {
    log_line("running without a place in the session: " +
             zentario::windows::os_error_text(GetLastError()));
    return std::nullopt;
  }
  if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  // It was there. Free (its holder released it, or ended without: abandoned),
  // it is this process's now.
  const DWORD waited = WaitForSingleObject(mutex_, 0);
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) return std::nullopt;

  // A live holder: its window may still be on its way.
  MetInstance met;
  const auto deadline = Clock::now() + kInstanceAnswerLimit;
  const UINT message = activation_message(identifier_);
  for (;;) {
    if (HWND window = instance_window(identifier_)) {
      DWORD process = 0;
      GetWindowThreadProcessId(window, &process);
      met.process = static_cast<long>(process);
      // A process started by the user may hand its right to take the
      // foreground on; the running instance could not take it by itself.
      AllowSetForegroundWindow(process);
      DWORD_PTR answer = 0;
      if (SendMessageTimeoutW(window, message, 0, 0, SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT,
                              std::max<DWORD>(milliseconds_until(deadline), 1), &answer) != 0) {
        met.answer = static_cast<LRESULT>(answer) == kActivationAnswer
                         ? MetInstance::Answer::BroughtForward
                         : MetInstance::Answer::Foreign;
        return met;
      }
      // No answer from a window that is still there: stuck, or stopped.
      if (IsWindow(window)) return met;  // Silent
      // The window went meanwhile (its instance closing): look again.
    }
    if (Clock::now() >= deadline) break;
    Sleep(100);
  }
  // No window: an instance of this program still holds the profile, or the
  // mutex is another program's.
  const ProfileLockAttempt profile = lock_profile(profile_folder_);
  if (profile.held_elsewhere) {
    met.process = profile.holder;
    return met;  // Silent
  }
  met.answer = MetInstance::Answer::Foreign;
  return met;
}

void SessionMutexInstance::tell_user(const std::string& headline, const std::string& text) {
  MessageBoxW(nullptr, zentario::windows::widen(text).c_str(),
              zentario::windows::widen(headline).c_str(), MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

std::wstring instance_window_property(const std::string& identifier) {
  return zentario::windows::widen(identifier) + L".main-window";
}

UINT activation_message(const std::string& identifier) {
  return RegisterWindowMessageW((zentario::windows::widen(identifier) + L".activate").c_str());
}

}  // namespace zentario::host::windows
