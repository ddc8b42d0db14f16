// The one log cleans what pages, files and the system put into its lines.
#include <gtest/gtest.h>

#include <string>

#include "base/log.h"

namespace zentario {
namespace {

TEST(LogText, KeepsPrintableTextAndCleansTheRest) {
  struct Case {
    std::string text;
    std::string logged;
  };
  const Case cases[] = {
      {"download of report.txt failed", "download of report.txt failed"},
      {"r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.pdf",
       "r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.pdf"},
      {"a\nzentario: forged", "a?zentario: forged"},  // no second line
      {"\x1b[31mred\x1b[0m", "?[31mred?[0m"},         // no terminal escapes
      {"tab\there\x7f", "tab?here?"},                 // C0 and DEL
      {"c1 \xc2\x9b"
       "31m",
       "c1 ??31m"},  // C1 CSI, encoded
      {"evil\xe2\x80\xae"
       "fdp.exe",
       "evil???fdp.exe"},                        // right-to-left override
      {"\xe2\x81\xa6x\xe2\x81\xa9", "???x???"},  // isolates
      {"bad \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe6\x97", "bad ?? ??? ???? ??"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_log_text(c.text), c.logged) << c.text;
}

TEST(LogText, CutsLongTextWithoutSplittingACharacter) {
  EXPECT_EQ(clean_log_text(std::string(1000, 'a')).size(), 300u);
  // 299 bytes of ASCII, then a two-byte character that would end past 300.
  const std::string text = std::string(299, 'a') + "\xc3\xa9";
  EXPECT_EQ(clean_log_text(text), std::string(299, 'a') + "?");
}

}  // namespace
}  // namespace zentario
