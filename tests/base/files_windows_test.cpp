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

  struct Case {
    std::string path;
    std::string expected;  // the bytes, or the end of the error text
  };
  const Case cases[] = {
      {named, "kept"},
      {"\\\\.\\pipe\\zentario-files-test", ": not a regular file"},
      {"NUL", ": not a regular file"},
      {"CON", ": not a regular file"},
  };
  for (const Case& c : cases) {
    for (const Links links : {Links::Follow, Links::Refuse}) {
      const std::string got = outcome(read(c.path, 16, links));
      if (c.expected.front() == ':') {
        EXPECT_EQ(got.substr(0, c.path.size()), c.path) << got;
        EXPECT_NE(got.find("not a regular file"), std::string::npos) << got;
      } else {
        EXPECT_EQ(got, c.expected) << c.path;
      }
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
  if (!CreateSymbolicLinkW(widen(link).c_str(), widen(target).c_str(), 0) ||
      (GetFileAttributesW(widen(link).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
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
