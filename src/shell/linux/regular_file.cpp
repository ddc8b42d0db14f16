#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "shell/regular_file.h"

namespace zentario::shell {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

Error failed(const std::string& path, const std::string& why) {
  return make_error("failed to read " + path + ": " + why);
}

std::string last_error() { return std::generic_category().message(errno); }

Expected<void> check_kind(const std::string& path, const struct stat& info,
                          std::uint64_t max_bytes) {
  if (!S_ISREG(info.st_mode)) return failed(path, "not a regular file");
  if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    return failed(path, "larger than " + std::to_string(max_bytes >> 20) + " MiB");
  }
  return {};
}

}  // namespace

Expected<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes) {
  // Checked before opening, since opening some devices already does
  // something, and again on the open file in case the path changed between.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return failed(path, last_error());
  if (auto kind = check_kind(path, info, max_bytes); !kind) return make_error(kind.error());
  // Non-blocking, so that even a pipe put there meanwhile can't hold the read.
  FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) return failed(path, last_error());
  if (fstat(file.get(), &info) != 0) return failed(path, last_error());
  if (auto kind = check_kind(path, info, max_bytes); !kind) return make_error(kind.error());

  std::string bytes;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t filled = 0;
  for (;;) {
    // One byte more than expected shows a file that grew past the limit.
    if (filled == bytes.size()) {
      if (bytes.size() >= max_bytes) {
        char extra = 0;
        const ssize_t more = read(file.get(), &extra, 1);
        if (more > 0) return failed(path, "it grew while it was read");
        break;
      }
      bytes.resize(std::min<std::size_t>(max_bytes, bytes.size() + 65536));
    }
    const ssize_t got = read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(path, last_error());
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace zentario::shell
