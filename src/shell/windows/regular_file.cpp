// windows.h must come before the other system headers.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/windows/file_handle.h"
#include "base/windows/system_error.h"
#include "shell/regular_file.h"

namespace zentario::shell {
namespace {

using zentario::windows::FileHandle;
using zentario::windows::os_error_text;
using zentario::windows::widen;

Error failed(const std::string& path, const std::string& why) {
  return make_error("failed to read " + path + ": " + why);
}

}  // namespace

Expected<std::string> read_regular_file(const std::string& path, std::uint64_t max_bytes) {
  // Paths are UTF-16 on Windows: the narrow functions would garble every
  // name outside the user's code page.
  const std::wstring wide = widen(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed(path, os_error_text(GetLastError()));
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return failed(path, "not a regular file");
  }
  FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return failed(path, os_error_text(GetLastError()));
  // Pipes and consoles are not disk files, and reading them could wait forever.
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return failed(path, "not a regular file");
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return failed(path, os_error_text(GetLastError()));
  if (size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
    return failed(path, "larger than " + std::to_string(max_bytes >> 20) + " MiB");
  }
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 20));
    if (!ReadFile(file.get(), bytes.data() + filled, want, &got, nullptr)) {
      return failed(path, os_error_text(GetLastError()));
    }
    if (got == 0) break;  // the file shrank meanwhile
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace zentario::shell
