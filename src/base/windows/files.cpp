// windows.h must come before the other system headers.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/files.h"
#include "base/windows/file_handle.h"
#include "base/windows/system_error.h"

namespace zentario::files {
namespace {

using zentario::windows::FileHandle;
using zentario::windows::narrow;
using zentario::windows::system_message;
using zentario::windows::widen;

bool nothing_there(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

Error refused(const std::string& path, const std::string& why) {
  return make_error(path + ": " + why);
}

Error failed(const std::string& path, DWORD error) { return refused(path, system_message(error)); }

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The folder holding `path`, or nothing at a root ("C:\", "\\server\share\"
// or a bare name), where there is no parent left to create.
std::optional<std::wstring> parent_of(const std::wstring& path) {
  std::size_t end = path.size();
  while (end > 0 && (path[end - 1] == L'\\' || path[end - 1] == L'/')) --end;
  const std::size_t cut = path.find_last_of(L"\\/", end == 0 ? 0 : end - 1);
  if (cut == std::wstring::npos || cut == 0) return std::nullopt;
  // "C:\name": the parent is the drive's root, which always exists.
  if (cut == 2 && path[1] == L':') return std::nullopt;
  return path.substr(0, cut);
}

bool is_folder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The system's error code, or 0 once the folder is there.
DWORD create_folder_chain(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS) return is_folder(path) ? 0 : error;
  if (error != ERROR_PATH_NOT_FOUND) return error;
  const auto parent = parent_of(path);
  if (!parent) return error;
  if (const DWORD parent_error = create_folder_chain(*parent); parent_error != 0)
    return parent_error;
  if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
  error = GetLastError();
  return error == ERROR_ALREADY_EXISTS && is_folder(path) ? 0 : error;
}

bool write_all(HANDLE file, std::string_view contents) {
  while (!contents.empty()) {
    DWORD written = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 20));
    if (!WriteFile(file, contents.data(), want, &written, nullptr) || written == 0) return false;
    contents.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::string join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  if (!joined.empty() && !is_separator(joined.back())) joined += '\\';
  joined += name;
  return joined;
}

bool exists(const std::string& path) {
  // Attributes of a link itself: a final reparse point is not followed.
  return GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

Expected<void> create_folders(const std::string& path) {
  if (const DWORD error = create_folder_chain(widen(path)); error != 0)
    return make_error(system_message(error));
  return {};
}

Expected<std::optional<std::string>> read(const std::string& path, std::size_t largest,
                                          Links links) {
  using Bytes = std::optional<std::string>;
  // Paths are UTF-16 on Windows: the narrow functions would garble every
  // name outside the user's code page.
  const std::wstring wide = widen(path);
  // The attributes of a final link itself: it is not followed here.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return nothing_there(error) ? Expected<Bytes>(Bytes()) : failed(path, error);
  }
  if (links == Links::Refuse && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return refused(path, "a link");
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
    return refused(path, "not a regular file");

  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (links == Links::Refuse) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr));
  if (!file.valid()) {
    const DWORD error = GetLastError();
    return nothing_there(error) ? Expected<Bytes>(Bytes()) : failed(path, error);
  }
  // Again on what was opened: pipes and consoles are no disk files (reading
  // them could wait forever), and something else may have been put there
  // meanwhile.
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK) return refused(path, "not a regular file");
  if (!GetFileInformationByHandle(file.get(), &info)) return failed(path, GetLastError());
  if (links == Links::Refuse && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return refused(path, "a link");
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return refused(path, "not a regular file");
  const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  if (size > largest) return refused(path, "larger than " + size_text(largest));

  // One byte beyond the limit shows a file that grew past it.
  const std::size_t most = std::min(largest, std::numeric_limits<std::size_t>::max() - 1) + 1;
  std::string bytes(std::min(static_cast<std::size_t>(size) + 1, most), '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() == most) break;
      bytes.resize(std::min(most, bytes.size() * 2));
    }
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 20));
    if (!ReadFile(file.get(), bytes.data() + filled, want, &got, nullptr))
      return failed(path, GetLastError());
    if (got == 0) break;
    filled += got;
  }
  if (filled > largest) return refused(path, "larger than " + size_text(largest));
  bytes.resize(filled);
  return Bytes(std::move(bytes));
}

Expected<void> replace(const std::string& path, std::string_view contents,
                       std::string_view partial_suffix) {
  const std::string partial = path + std::string(partial_suffix);
  const std::wstring wide_partial = widen(partial);
  bool written = false;
  {
    FileHandle file(CreateFileW(wide_partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return make_error("cannot write " + partial);
    written = write_all(file.get(), contents);
  }
  // Deleted only once its handle is closed.
  if (!written) {
    DeleteFileW(wide_partial.c_str());
    return make_error("cannot write " + partial);
  }
  if (!MoveFileExW(wide_partial.c_str(), widen(path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileW(wide_partial.c_str());
    return make_error("cannot replace " + path + ": " + system_message(error));
  }
  return {};
}

std::optional<std::string> current_folder() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring folder(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, folder.data());
  if (length == 0 || length >= needed) return std::nullopt;
  folder.resize(length);
  return narrow(folder);
}

}  // namespace zentario::files
