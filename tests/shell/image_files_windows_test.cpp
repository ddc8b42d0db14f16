// The image module's file reading on Windows: names outside the user's code
// page are read (as UTF-16), and pipes and devices are refused without
// waiting on them.
// windows.h must come before the other system headers.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/windows/system_error.h"
#include "image_fixtures.h"
#include "shell/image_module.h"
#include "support/module_caller.h"
#include "support/runners.h"

namespace zentario::shell {
namespace {

using bridge::Json;
using testing::error_of;
using ::testing::HasSubstr;
using testing::kPixelPng;
using testing::ModuleCaller;
using testing::value_of;

TEST(ImageFiles, NonAsciiNamesAreReadAndPipesRefused) {
  ModuleCaller h;
  auto resources = std::make_shared<ResourceTable>();
  testing::InlineRunner workers;
  ImageModule images(resources, workers);

  wchar_t folder[MAX_PATH];
  ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
  const std::string path = zentario::windows::narrow(folder) + "gr\xc3\xbcn-\xe6\x97\xa5.png";
  const HANDLE file = CreateFileW(zentario::windows::widen(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, kPixelPng, sizeof kPixelPng, &written, nullptr);
  CloseHandle(file);
  const auto made = h.call(images, "from_path", {{"path", path}});
  DeleteFileW(zentario::windows::widen(path).c_str());
  ASSERT_TRUE(made && made->ok()) << error_of(made);
  EXPECT_EQ(value_of(h.call(images, "size", {{"rid", made->value}})),
            (Json{{"width", 1}, {"height", 1}}));

  // A pipe whose server never writes, and a device.
  const HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\zentario-image-test", PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_BYTE, 2, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  for (const char* refused : {"\\\\.\\pipe\\zentario-image-test", "NUL", "CON"}) {
    EXPECT_THAT(error_of(h.call(images, "from_path", {{"path", refused}})),
                HasSubstr("failed to read"))
        << refused;
  }
  CloseHandle(pipe);
}

}  // namespace
}  // namespace zentario::shell
