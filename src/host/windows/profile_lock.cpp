// The profile's lock on Windows: LockFileEx on the lock file, which the
// system releases when the handle closes, that is when the process ends. The
// session's named mutex (host/windows/single_instance.h) cannot see another
// session of the same user; this lock, in the profile both would use, can.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "base/files.h"
#include "base/windows/file_handle.h"
#include "base/windows/system_error.h"
#include "host/profile_lock.h"

namespace zentario::host {

struct ProfileLock::Handle {
  explicit Handle(HANDLE handle) : file(handle) {}
  zentario::windows::FileHandle file;
};

ProfileLock::ProfileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ProfileLock::~ProfileLock() = default;
ProfileLock::ProfileLock(ProfileLock&&) noexcept = default;
ProfileLock& ProfileLock::operator=(ProfileLock&&) noexcept = default;

namespace {

// The locked byte lies far past the process id written at the start, so
// another start can read who holds the lock.
constexpr DWORD kLockedOffsetHigh = 0x7FFFFFFF;

std::optional<long> holder_in_file(HANDLE file) {
  char text[24] = {};
  DWORD length = 0;
  OVERLAPPED at{};
  if (!ReadFile(file, text, sizeof text - 1, &length, &at) || length == 0) return std::nullopt;
  return written_holder(std::string_view(text, length));
}

}  // namespace

ProfileLockAttempt lock_profile(const std::string& profile_folder) {
  ProfileLockAttempt attempt;
  const std::string path = files::join(profile_folder, kProfileLockFileName);
  // Not inheritable (no security attributes): no child process keeps the
  // lock. Shared, so another start can open it to try the lock and read.
  auto handle = std::make_unique<ProfileLock::Handle>(
      CreateFileW(zentario::windows::widen(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle->file.valid()) {
    attempt.error = "open " + path + ": " + zentario::windows::os_error_text(GetLastError());
    return attempt;
  }
  OVERLAPPED region{};
  region.OffsetHigh = kLockedOffsetHigh;
  if (!LockFileEx(handle->file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &region)) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      attempt.held_elsewhere = true;
      attempt.holder = holder_in_file(handle->file.get());
    } else {
      attempt.error = "lock " + path + ": " + zentario::windows::os_error_text(error);
    }
    return attempt;
  }
  // Who holds it, for the words another start shows; the lock stands without.
  const std::string holder = std::to_string(GetCurrentProcessId()) + "\r\n";
  OVERLAPPED at{};
  DWORD written = 0;
  if (SetFilePointer(handle->file.get(), 0, nullptr, FILE_BEGIN) == 0 &&
      SetEndOfFile(handle->file.get())) {
    WriteFile(handle->file.get(), holder.data(), static_cast<DWORD>(holder.size()), &written, &at);
  }
  attempt.lock.emplace(std::move(handle));
  return attempt;
}

}  // namespace zentario::host
