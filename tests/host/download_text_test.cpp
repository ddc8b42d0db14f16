#include "host/download_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zentario::host {
namespace {

TEST(SafeDownloadName, KeepsWhatIsSafeAndCleansTheRest) {
  struct Case {
    std::string suggested;
    std::string expected;
  };
  const Case cases[] = {
      {"report.txt", "report.txt"},
      {"Quarterly report (final).pdf", "Quarterly report (final).pdf"},
      {"Bericht \xc3\xbc"
       "ber M\xc3\xa4rz.txt",
       "Bericht \xc3\xbc"
       "ber M\xc3\xa4rz.txt"},
      // Separators cannot leave the chosen folder.
      {"../../etc/passwd", "_.._etc_passwd"},
      {"..\\..\\boot.ini", "_.._boot.ini"},
      {"/absolute/name.txt", "_absolute_name.txt"},
      // Leading dots would hide the file; surrounding spaces are invisible.
      {".bashrc", "bashrc"},
      {"  ...  notes.txt  ", "notes.txt"},
      // Control characters, C1 controls and DEL go.
      {"a\tb\nc\x7f"
       "d\x01.txt",
       "abcd.txt"},
      {"x\xc2\x85y.txt", "xy.txt"},
      // An override that would make "txt.exe" read as "exe.txt".
      {"report\xe2\x80\xaetxt.exe", "reporttxt.exe"},
      {"a\xe2\x81\xa6"
       "b\xe2\x80\x8f.txt",
       "ab.txt"},
      // Invalid UTF-8 (a stray byte, an overlong slash, a surrogate) goes.
      {"bad\xff.txt", "bad.txt"},
      {"x\xc0\xafy", "xy"},
      {"s\xed\xa0\x80t", "st"},
      {"cut\xe2\x82", "cut"},
      // Nothing usable left.
      {"", "download"},
      {".", "download"},
      {"..", "download"},
      {" . . ", "download"},
      {"\x01\x02", "download"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_download_name(c.suggested), c.expected) << c.suggested;
}

TEST(SafeDownloadName, ShortensLongNamesKeepingTheExtension) {
  const std::string long_stem(300, 'a');
  const std::string shortened = safe_download_name(long_stem + ".pdf");
  EXPECT_EQ(shortened, std::string(196, 'a') + ".pdf");

  // Cut at a character boundary: 150 two-byte characters, 300 bytes.
  std::string wide;
  for (int i = 0; i < 150; ++i) wide += "\xc3\xa4";
  EXPECT_EQ(safe_download_name(wide), wide.substr(0, 200));
  EXPECT_EQ(safe_download_name("x" + wide), "x" + wide.substr(0, 198));

  // A long tail after the last dot is no extension: the name is cut as a whole.
  const std::string no_extension = "a." + std::string(300, 'b');
  EXPECT_EQ(safe_download_name(no_extension), no_extension.substr(0, 200));
}

// A link is named as a link with what it points to, so "Replace" is never
// read as replacing that file; folders and special files are refused.
TEST(ReplaceQuestion, NamesALinkAsALinkAndRefusesWhatIsNoFile) {
  struct Case {
    ExistingEntry entry;
    std::string primary;
    bool can_replace;
  };
  const Case cases[] = {
      {ExistingEntry::File, "A file named \u201csample.txt\u201d already exists. Replace it?",
       true},
      {ExistingEntry::Link,
       "\u201csample.txt\u201d in \u201cDownloads\u201d is a link to "
       "\u201c/home/u/Documents/thesis.txt\u201d. Replace the link?",
       true},
      {ExistingEntry::DanglingLink,
       "\u201csample.txt\u201d in \u201cDownloads\u201d is a link to "
       "\u201c/home/u/Documents/thesis.txt\u201d, which does not exist. Replace the link?",
       true},
      {ExistingEntry::Folder, "\u201csample.txt\u201d in \u201cDownloads\u201d is a folder.",
       false},
      {ExistingEntry::Other,
       "\u201csample.txt\u201d in \u201cDownloads\u201d is not a regular file.", false},
  };
  for (const Case& c : cases) {
    const auto question =
        replace_question(c.entry, "sample.txt", "Downloads", "/home/u/Documents/thesis.txt");
    EXPECT_EQ(question.primary, c.primary);
    EXPECT_EQ(question.can_replace, c.can_replace) << c.primary;
  }
  EXPECT_EQ(replace_question(ExistingEntry::Link, "a", "b", "x").secondary,
            "The download takes the link's place; the file it points to stays as it is.");
  // What a link holds is the file system's, not ours: shown without the
  // characters that would reorder or hide it.
  EXPECT_EQ(replace_question(ExistingEntry::Link, "a", "b", "/tmp/\u202etxt.exe\n\xff").primary,
            "\u201ca\u201d in \u201cb\u201d is a link to \u201c/tmp/txt.exe\ufffd\u201d. "
            "Replace the link?");
}

TEST(DownloadProgressTitle, NamesTheDownloadAndItsShare) {
  struct Case {
    std::string base;
    std::vector<DownloadProgress> running;
    std::string expected;
  };
  const Case cases[] = {
      {"App", {}, "App"},
      {"App", {{"report.txt", 0.42}}, "App (Downloading report.txt \u2014 42%)"},
      {"App", {{"report.txt", 0.999}}, "App (Downloading report.txt \u2014 99%)"},
      {"App", {{"report.txt", 1.0}}, "App (Downloading report.txt \u2014 100%)"},
      {"App", {{"report.txt", 0.0}}, "App (Downloading report.txt \u2014 0%)"},
      {"App", {{"report.txt", 1.7}}, "App (Downloading report.txt \u2014 100%)"},
      {"App", {{"report.txt", std::nullopt}}, "App (Downloading report.txt)"},
      {"App", {{"a", 0.2}, {"b", 0.6}}, "App (Downloading 2 files \u2014 40%)"},
      {"App", {{"a", 0.2}, {"b", std::nullopt}}, "App (Downloading 2 files)"},
      {"", {{"report.txt", 0.5}}, "Downloading report.txt \u2014 50%"},
      {"", {}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(download_progress_title(c.base, c.running), c.expected) << c.expected;
}

}  // namespace
}  // namespace zentario::host
