// The user's known folders on Windows: the shell's own answers, in UTF-8,
// with paths outside ASCII kept intact.
#include <windows.h>
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "base/windows/system_error.h"
#include "shell/known_folders.h"

namespace zentario::shell {
namespace {

// Returns the shell's own path for `id` in UTF-8, or an empty string if the shell gives none.
std::string shell_path(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)))
    result = zentario::windows::narrow(path);
  // Freed whether or not the call succeeded. Freeing a null pointer does nothing.
  CoTaskMemFree(path);
  return result;
}

TEST(KnownFolders, AreTheShellsKnownFolders) {
  struct Case {
    KnownFolder folder;
    // A reference to the shell's FOLDERID constant, so no GUID is copied.
    const KNOWNFOLDERID& id;
  };
  // Data and Config both expect the roaming folder, and LocalData and Cache both expect the local
  // one.
  const Case cases[] = {
      {KnownFolder::Home, FOLDERID_Profile},
      {KnownFolder::Desktop, FOLDERID_Desktop},
      {KnownFolder::Documents, FOLDERID_Documents},
      {KnownFolder::Downloads, FOLDERID_Downloads},
      {KnownFolder::Pictures, FOLDERID_Pictures},
      {KnownFolder::Music, FOLDERID_Music},
      {KnownFolder::Videos, FOLDERID_Videos},
      {KnownFolder::Public, FOLDERID_Public},
      {KnownFolder::Templates, FOLDERID_Templates},
      {KnownFolder::Data, FOLDERID_RoamingAppData},
      {KnownFolder::Config, FOLDERID_RoamingAppData},
      {KnownFolder::LocalData, FOLDERID_LocalAppData},
      {KnownFolder::Cache, FOLDERID_LocalAppData},
      {KnownFolder::Fonts, FOLDERID_Fonts},
  };
  for (const auto& c : cases) {
    const std::string expected = shell_path(c.id);
    // An empty expected path means the shell itself has no answer. That stops the case before it
    // compares against an empty string.
    ASSERT_FALSE(expected.empty()) << static_cast<int>(c.folder);
    EXPECT_EQ(known_folder_path(c.folder), expected) << static_cast<int>(c.folder);
  }
  // Runtime has no Windows folder and must come back as no value.
  EXPECT_EQ(known_folder_path(KnownFolder::Runtime), std::nullopt);

  // The expected folder is the running program's path cut at its last backslash, dropping the
  // separator. For example, "C:\t\a.exe" becomes "C:\t".
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring folder = program;
  folder.resize(folder.find_last_of(L'\\'));
  EXPECT_EQ(known_folder_path(KnownFolder::Executable), zentario::windows::narrow(folder));
}

// A user name or folder outside ASCII: Documents moved to such a folder in
// the user's shell folders, and the temporary folder named by TMP.
TEST(KnownFolders, PathsOutsideAsciiComeBackAsUtf8) {
  const std::wstring base = L"C:\\users\\Zo\u00eb \u5f20";
  const std::wstring documents = base + L"\\\u0414\u043e\u043a\u0443\u043c\u0435\u043d\u0442\u044b";
  // The last character lies beyond the basic plane, so it takes a UTF-16 surrogate pair and a
  // four-byte UTF-8 sequence.
  const std::wstring temp = base + L"\\Temp \U0001F600";
  // Results are ignored, so folders left by an earlier run are reused.
  CreateDirectoryW(base.c_str(), nullptr);
  CreateDirectoryW(documents.c_str(), nullptr);
  CreateDirectoryW(temp.c_str(), nullptr);

  // The "Personal" value under this key is where the shell reads the Documents folder from.
  HKEY folders = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_CURRENT_USER,
                    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                    0, KEY_READ | KEY_WRITE, &folders),
      ERROR_SUCCESS);
  // The old value, its type and its byte size are kept so the key can be put back exactly as it
  // was.
  wchar_t previous[MAX_PATH] = {};
  DWORD previous_size = sizeof(previous);
  DWORD previous_type = 0;
  const bool had_previous =
      RegQueryValueExW(folders, L"Personal", nullptr, &previous_type,
                       reinterpret_cast<BYTE*>(previous), &previous_size) == ERROR_SUCCESS;
  // The size in bytes includes the terminating NUL.
  RegSetValueExW(folders, L"Personal", 0, REG_EXPAND_SZ,
                 reinterpret_cast<const BYTE*>(documents.c_str()),
                 static_cast<DWORD>((documents.size() + 1) * sizeof(wchar_t)));
  wchar_t previous_tmp[MAX_PATH] = {};
  // An unset TMP leaves `previous_tmp` empty.
  GetEnvironmentVariableW(L"TMP", previous_tmp, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", temp.c_str());

  const std::string expected_documents = zentario::windows::narrow(documents);
  // This checks that the shell took the change first, so a wrong answer from known_folder_path is
  // not mistaken for a registry change the shell ignored.
  EXPECT_EQ(shell_path(FOLDERID_Documents), expected_documents) << "the shell did not take it";
  EXPECT_EQ(known_folder_path(KnownFolder::Documents), expected_documents);
  EXPECT_EQ(known_folder_path(KnownFolder::Temp), zentario::windows::narrow(temp));
  // The expected UTF-8 bytes are spelled out, so the check does not rest only on `narrow`.
  EXPECT_EQ(known_folder_path(KnownFolder::Temp),
            "C:\\users\\Zo\xc3\xab \xe5\xbc\xa0\\Temp \xf0\x9f\x98\x80");

  // A TMP that was empty or unset is removed rather than set to an empty string.
  SetEnvironmentVariableW(L"TMP", previous_tmp[0] != L'\0' ? previous_tmp : nullptr);
  if (had_previous) {
    RegSetValueExW(folders, L"Personal", 0, previous_type, reinterpret_cast<const BYTE*>(previous),
                   previous_size);
  } else {
    // If there was no "Personal" value before, the test's value is deleted.
    RegDeleteValueW(folders, L"Personal");
  }
  RegCloseKey(folders);
}

}  // namespace
}  // namespace zentario::shell
