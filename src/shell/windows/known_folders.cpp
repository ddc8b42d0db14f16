/*
 * Resolves the platform's named folders to narrow path strings. Most come from the shell's
 * known-folder lookup, the temporary folder from GetTempPathW and the executable's folder from the
 * module file name. Any lookup that fails gives no value rather than an error.
 */
#include "shell/known_folders.h"
#include "base/windows/system_error.h"

// windows.h must come before the other system headers.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <memory>

namespace zentario::shell {
namespace {

struct CoTaskMemDeleter {
  void operator()(wchar_t* p) const { CoTaskMemFree(p); }
};

std::optional<std::string> known(REFKNOWNFOLDERID id) {
  wchar_t* raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &raw);
  // Takes ownership at once, so the buffer is freed after failure as well as success.
  std::unique_ptr<wchar_t, CoTaskMemDeleter> path(raw);
  if (FAILED(hr) || !path) return std::nullopt;
  return zentario::windows::narrow(path.get());
}

}  // namespace

std::optional<std::string> executable_folder() {
  std::wstring buffer(MAX_PATH, L'\0');
  // A result equal to the buffer size means the name was cut short. A 300-character path fails at
  // 260, then fits once the buffer is doubled to 520.
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  const auto slash = buffer.find_last_of(L"\\/");
  // Drops the file name, so C:\App\app.exe becomes C:\App; with no separator the whole name is
  // kept.
  if (slash != std::wstring::npos) buffer.resize(slash);
  return zentario::windows::narrow(buffer.c_str());
}

std::optional<std::string> known_folder_path(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::Home:
      return known(FOLDERID_Profile);
    case KnownFolder::Desktop:
      return known(FOLDERID_Desktop);
    case KnownFolder::Documents:
      return known(FOLDERID_Documents);
    case KnownFolder::Downloads:
      return known(FOLDERID_Downloads);
    case KnownFolder::Pictures:
      return known(FOLDERID_Pictures);
    case KnownFolder::Music:
      return known(FOLDERID_Music);
    case KnownFolder::Videos:
      return known(FOLDERID_Videos);
    case KnownFolder::Public:
      return known(FOLDERID_Public);
    case KnownFolder::Templates:
      return known(FOLDERID_Templates);
    case KnownFolder::Temp: {
      wchar_t buffer[MAX_PATH + 1];
      const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
      if (length == 0) return std::nullopt;
      if (length > 1 && (buffer[length - 1] == L'\\')) buffer[length - 1] = L'\0';
      return zentario::windows::narrow(buffer);
    }
    case KnownFolder::Data:
      return known(FOLDERID_RoamingAppData);
    case KnownFolder::LocalData:
    // Local data and cache share one folder, as do roaming data and config.
    case KnownFolder::Cache:
      return known(FOLDERID_LocalAppData);
    case KnownFolder::Config:
      return known(FOLDERID_RoamingAppData);
    case KnownFolder::Runtime:
      return std::nullopt;
    case KnownFolder::Fonts:
      return known(FOLDERID_Fonts);
    case KnownFolder::Executable:
      return executable_folder();
  }
  // Reached only for values outside the listed enumerators.
  return std::nullopt;
}

}  // namespace zentario::shell
