// The profile's lock on Linux: flock on the lock file, which the kernel drops
// when the last descriptor of it closes, that is when the process ends.
#include "host/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "base/files.h"

namespace zentario::host {

struct ProfileLock::Handle {
  int descriptor = -1;
  ~Handle() {
    if (descriptor >= 0) close(descriptor);
  }
};

ProfileLock::ProfileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ProfileLock::~ProfileLock() = default;
ProfileLock::ProfileLock(ProfileLock&&) noexcept = default;
ProfileLock& ProfileLock::operator=(ProfileLock&&) noexcept = default;

namespace {

std::string system_text(const char* step) {
  return std::string(step) + ": " + std::strerror(errno);
}

// The process id the holder wrote, if the file says one.
std::optional<long> holder_in_file(int descriptor) {
  char text[24] = {};
  const ssize_t length = pread(descriptor, text, sizeof text - 1, 0);
  if (length <= 0) return std::nullopt;
  return written_holder(std::string_view(text, static_cast<std::size_t>(length)));
}

}  // namespace

ProfileLockAttempt lock_profile(const std::string& profile_folder) {
  ProfileLockAttempt attempt;
  const std::string path = files::join(profile_folder, kProfileLockFileName);
  // Close-on-exec: the engine's helper processes and whatever the opener
  // starts must not inherit the lock and hold it after this process ended.
  // No link is followed and nothing blocks (a FIFO put there opens at once).
  auto handle = std::make_unique<ProfileLock::Handle>();
  handle->descriptor =
      open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (handle->descriptor < 0) {
    attempt.error = system_text(("open " + path).c_str());
    return attempt;
  }
  struct stat status {};
  if (fstat(handle->descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    attempt.error = path + " is not a regular file";
    return attempt;
  }
  if (flock(handle->descriptor, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      attempt.held_elsewhere = true;
      attempt.holder = holder_in_file(handle->descriptor);
    } else {
      attempt.error = system_text(("flock " + path).c_str());
    }
    return attempt;
  }
  // Who holds it, for the words another start shows; the lock stands without.
  const std::string holder = std::to_string(getpid()) + "\n";
  if (ftruncate(handle->descriptor, 0) == 0) {
    [[maybe_unused]] const ssize_t written =
        pwrite(handle->descriptor, holder.data(), holder.size(), 0);
  }
  attempt.lock.emplace(std::move(handle));
  return attempt;
}

}  // namespace zentario::host
