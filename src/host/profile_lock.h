// The lock a running instance holds on its profile folder, so that no two
// live processes ever run the engine on one profile, whatever made them
// miss each other (two desktop sessions of one user, a start without a
// session bus). It is a lock the system takes back when the process ends, on
// a small file in the folder: a file left behind by a process that died
// never stops a start. host/linux (flock) and host/windows (LockFileEx)
// implement it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zentario::host {

inline constexpr char kProfileLockFileName[] = "instance.lock";

// Held until destroyed (or until the process ends).
class ProfileLock {
 public:
  struct Handle;  // the platform's open file
  explicit ProfileLock(std::unique_ptr<Handle> handle);
  ~ProfileLock();
  ProfileLock(ProfileLock&&) noexcept;
  ProfileLock& operator=(ProfileLock&&) noexcept;

 private:
  std::unique_ptr<Handle> handle_;
};

// What trying the lock gave: the lock; or a live process holds it (with the
// process id it wrote into the file, when it could be read); or the lock
// could not be tried at all (a file system without locks, a folder where the
// file should be), with the system's reason.
struct ProfileLockAttempt {
  std::optional<ProfileLock> lock;
  bool held_elsewhere = false;
  std::optional<long> holder;
  std::string error;
};

// The process id a holder wrote at the start of the file (`text`, what the
// platform read of it), if it is one.
std::optional<long> written_holder(std::string_view text);

// Never waits: a lock another process holds is reported at once.
ProfileLockAttempt lock_profile(const std::string& profile_folder);

}  // namespace zentario::host
