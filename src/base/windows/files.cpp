// windows.h must come before the other system headers.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/files.h"
#include "base/windows/file_handle.h"
#include "base/windows/system_error.h"

namespace zentario::files {
namespace {

using zentario::windows::FileHandle;
using zentario::windows::narrow;
using zentario::windows::system_message;
using zentario::windows::widen;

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

Expected<std::string> read(const std::string& path, std::size_t largest) {
  FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid())
    return make_error("cannot open " + path + ": " + system_message(GetLastError()));
  std::string bytes;
  char chunk[4096];
  while (bytes.size() < largest) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min(sizeof chunk, largest - bytes.size()));
    if (!ReadFile(file.get(), chunk, want, &got, nullptr))
      return make_error("cannot read " + path + ": " + system_message(GetLastError()));
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  return bytes;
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
