// The one reader against what Windows can put at a path besides a disk
// file: pipes and devices are refused without waiting on them, and names
// outside the user's code page are read.
// windows.h must come before the other system headers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/files.h"
#include "base/windows/file_handle.h"
#include "base/windows/system_error.h"

namespace zentario::files {
namespace {

using zentario::windows::FileHandle;
using zentario::windows::narrow;
using zentario::windows::widen;

std::string outcome(const Expected<std::optional<std::string>>& read) {
  if (!read) return read.error();
  return *read ? **read : "(nothing)";
}

std::string temporary_folder() {
  wchar_t folder[MAX_PATH];
  return GetTempPathW(MAX_PATH, folder) != 0 ? narrow(folder) : std::string();
}

bool write_file(const std::string& path, const std::string& bytes) {
  FileHandle file(CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file.valid() &&
         WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

TEST(WindowsFiles, PipesAndDevicesAreRefusedAndWideNamesRead) {
  const std::string named = temporary_folder() + "zentario-gr\xc3\xbcn-\xe6\x97\xa5-" +
                            std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(write_file(named, "kept"));
  // A pipe whose server never writes: reading it would wait for ever.
  FileHandle pipe(CreateNamedPipeW(L"\\\\.\\pipe\\zentario-files-test", PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_BYTE, 2, 0, 0, 0, nullptr));
  ASSERT_TRUE(pipe.valid());

  for (const Links links : {Links::Follow, Links::Refuse}) {
    EXPECT_EQ(outcome(read(named, 16, links)), "kept");
    EXPECT_EQ(outcome(read("NUL", 16, links)), "NUL: not a regular file");
    // Refused, for the reason the system gives for such a name (Wine already
    // fails to look at them).
    for (const std::string refused : {"\\\\.\\pipe\\zentario-files-test", "CON"}) {
      const auto got = read(refused, 16, links);
      ASSERT_FALSE(got) << refused;
      EXPECT_EQ(got.error().substr(0, refused.size() + 2), refused + ": ");
    }
  }
  DeleteFileW(widen(named).c_str());
}

TEST(WindowsFiles, ALinkIsFollowedOrRefusedAsAsked) {
  const std::string folder = temporary_folder();
  const std::string target =
      folder + "zentario-link-target-" + std::to_string(GetCurrentProcessId());
  const std::string link = folder + "zentario-link-" + std::to_string(GetCurrentProcessId());
  ASSERT_TRUE(write_file(target, "kept"));
  // Wine 8 answers TRUE and makes nothing.
  const DWORD attributes = CreateSymbolicLinkW(widen(link).c_str(), widen(target).c_str(), 0)
                               ? GetFileAttributesW(widen(link).c_str())
                               : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    DeleteFileW(widen(link).c_str());
    DeleteFileW(widen(target).c_str());
    GTEST_SKIP() << "this system makes no symbolic links here";
  }
  EXPECT_EQ(outcome(read(link, 16, Links::Follow)), "kept");
  EXPECT_EQ(outcome(read(link, 16, Links::Refuse)), link + ": a link");
  DeleteFileW(widen(link).c_str());
  DeleteFileW(widen(target).c_str());
}

}  // namespace
}  // namespace zentario::files
