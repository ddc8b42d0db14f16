#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "opener/external_opener.h"

namespace zentario::opener {
namespace {

// Wine's winebrowser opens web and mail addresses with the programs listed in
// its registry settings; pointing both at the recorder shows exactly what the
// shell received.
class ShellOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* list : {L"Browsers", L"Mailers"}) {
      const DWORD size = static_cast<DWORD>((std::wcslen(OPEN_RECORDER) + 1) * sizeof(wchar_t));
      ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Wine\\WineBrowser", list, REG_SZ,
                                OPEN_RECORDER, size),
                ERROR_SUCCESS);
    }
    DeleteFileW(OPENED_LOG);
  }

  // winebrowser runs apart from the caller: wait for the recorder's line.
  static std::string next_opened_address() {
    for (int attempt = 0; attempt < 600; ++attempt) {
      std::ifstream log(OPENED_LOG);
      std::string line;
      if (std::getline(log, line)) {
        log.close();
        DeleteFileW(OPENED_LOG);
        return line;
      }
      Sleep(50);
    }
    return "(nothing opened)";
  }

  std::unique_ptr<ExternalOpener> opener_ = create_system_opener();
};

TEST_F(ShellOpenerTest, HandsTheAddressOverUnchanged) {
  const std::string addresses[] = {
      "https://example.com/a%20b/%C3%A9?q=1&r=a%26b#frag",
      "http://example.org:8080/",
      "mailto:someone@example.com?subject=Hello%20there",
  };
  for (const auto& address : addresses) {
    const auto opened = opener_->open(address);
    ASSERT_TRUE(opened.ok()) << address << ": " << opened.error();
    EXPECT_EQ(next_opened_address(), address);
  }
}

// The shell puts the address into the handler's command line: text that
// could end the argument (a quote, a space, a control character) never gets
// there.
TEST_F(ShellOpenerTest, RefusesTextThatIsNoSingleArgument) {
  const std::string targets[] = {
      "https://x.example/\" --flag",
      "mailto:a b@x.example",
      "tel:1\r\n2",
      "https://x.example/\x7f",
  };
  for (const auto& target : targets) {
    const auto opened = opener_->open(target);
    ASSERT_FALSE(opened.ok()) << target;
    EXPECT_EQ(opened.error(), "Not an address to open: " + target);
  }
  // Nothing reached the shell: the next address is the first one recorded.
  ASSERT_TRUE(opener_->open("https://example.com/after").ok());
  EXPECT_EQ(next_opened_address(), "https://example.com/after");
}

// No handler for the scheme: the system's message and GetLastError's code, as
// the program words OS failures. (The code depends on whether the shell could
// show its own error dialog: Wine without a display reports 1400.)
TEST_F(ShellOpenerTest, RefusalCarriesTheSystemMessageAndCode) {
  const auto opened = opener_->open("zentario-unknown-scheme:whatever");
  ASSERT_FALSE(opened.ok());
  EXPECT_THAT(opened.error(), ::testing::MatchesRegex(".+ \\(os error \\d+\\)"));
  EXPECT_EQ(opened.error().find('\n'), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace zentario::opener
