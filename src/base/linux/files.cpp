/*
 * Carries out files.h on Linux with POSIX calls and std::filesystem. read checks the path with
 * stat or lstat, opens it without blocking, checks the open descriptor again with fstat, then
 * reads up to one byte past the limit. replace writes a partial file beside the target and renames
 * it over. A missing path counts as absent, and every other failure becomes an Error whose text
 * starts with the path.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

namespace zentario::files {
namespace {

// Owns one descriptor and closes it on every return from read; a negative value, as a failed open
// gives, is not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// ENOTDIR also counts as absent: a path that runs through a regular file cannot hold anything.
bool nothing_there(int error) { return error == ENOENT || error == ENOTDIR; }

Error refused(const std::string& path, const std::string& why) {
  return make_error(path + ": " + why);
}

Error failed(const std::string& path, int error) {
  return refused(path, std::generic_category().message(error));
}

Expected<void> check_kind(const std::string& path, const struct stat& info, std::size_t largest) {
  if (S_ISLNK(info.st_mode)) return refused(path, "a link");
  if (!S_ISREG(info.st_mode)) return refused(path, "not a regular file");
  // A negative size is refused too; the comparison is made in uintmax_t, so it stays exact
  // whatever the widths of off_t and size_t.
  if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > largest)
    return refused(path, "larger than " + size_text(largest));
  return {};
}

}  // namespace

std::string join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

bool exists(const std::string& path) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(path, error);
  return !error && status.type() != std::filesystem::file_type::not_found;
}

Expected<void> create_folders(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error) return make_error(error.message());
  return {};
}

Expected<std::optional<std::string>> read(const std::string& path, std::size_t largest,
                                          Links links) {
  using Bytes = std::optional<std::string>;
  struct stat info {};
  const int looked =
      links == Links::Follow ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  if (looked != 0) return nothing_there(errno) ? Expected<Bytes>(Bytes()) : failed(path, errno);
  if (auto kind = check_kind(path, info, largest); !kind) return make_error(kind.error());

  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  // If a link has been put there since lstat, open fails with ELOOP.
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  Descriptor file(open(path.c_str(), flags));
  if (file.get() < 0) {
    if (nothing_there(errno)) return Bytes();
    if (errno == ELOOP && links == Links::Refuse) return refused(path, "a link");
    return failed(path, errno);
  }
  // Again on what was opened: something else may have been put there meanwhile.
  if (fstat(file.get(), &info) != 0) return failed(path, errno);
  if (auto kind = check_kind(path, info, largest); !kind) return make_error(kind.error());

  // One byte beyond the limit shows a file that grew past it (or one, like
  // those in /proc, whose size says nothing).
  const std::size_t most = std::min(largest, std::numeric_limits<std::size_t>::max() - 1) + 1;
  // The buffer starts at the reported size plus one, so a file of exactly that size ends with a
  // read of 0 bytes and needs no resize: st_size 10 and largest 100 give 11 bytes, with most at
  // 101.
  std::string bytes(std::min(static_cast<std::size_t>(info.st_size) + 1, most), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() == most) break;
      // Doubling, capped at most: a file that reports size 0 grows the buffer 1, 2, 4 and onward
      // until end of file or the limit.
      bytes.resize(std::min(most, bytes.size() * 2));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed(path, errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  // filled exceeds largest only when more bytes came: largest 100 and a file grown to 150 stop at
  // 101.
  if (filled > largest) return refused(path, "larger than " + size_text(largest));
  bytes.resize(filled);
  return Bytes(std::move(bytes));
}

Expected<void> replace(const std::string& path, std::string_view contents,
                       std::string_view partial_suffix) {
  const std::string partial = path + std::string(partial_suffix);
  bool written = false;
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return make_error("cannot write " + partial);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    // A failed write leaves the stream bad, so flush also reports false and one check covers both.
    written = static_cast<bool>(out.flush());
  }
  std::error_code error;
  if (!written) {
    std::filesystem::remove(partial, error);
    return make_error("cannot write " + partial);
  }
  // rename replaces an existing target in one step, so a reader sees either the old file or the
  // new one.
  std::filesystem::rename(partial, path, error);
  if (error) {
    // The message is kept before remove reuses error.
    const std::string why = error.message();
    std::filesystem::remove(partial, error);
    return make_error("cannot replace " + path + ": " + why);
  }
  return {};
}

std::optional<std::string> current_folder() {
  std::error_code error;
  auto folder = std::filesystem::current_path(error);
  if (error) return std::nullopt;
  return folder.string();
}

}  // namespace zentario::files
