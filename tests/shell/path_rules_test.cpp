/*
 * Checks PathRules against tables of inputs and expected outputs for both the POSIX and the
 * Windows flavor. The tables cover normalization, joining and resolving segment lists, and
 * splitting a path into directory, base name, extension and absoluteness. Each row is checked on
 * its own and streams its input into the failure message, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/path_rules.h"

namespace zentario::shell {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

TEST(PathRules, PosixNormalize) {
  const PathRules rules(PathFlavor::Posix);
  // Above the root, '..' is dropped ('/../..' gives '/'), but a relative path keeps its leading
  // '..' ('../a/../..' gives '../..'); a trailing slash survives, a backslash is an ordinary
  // character, and a doubled leading slash collapses to one.
  const Case cases[] = {
      {"", "."},        {".", "."},
      {"./", "./"},     {"a//b/./c/..", "a/b"},
      {"/../..", "/"},  {"../a/../..", "../.."},
      {"a/b/", "a/b/"}, {"/a/b/../../..", "/"},
      {"a\\b", "a\\b"}, {"//a", "/a"},
  };
  for (const Case& c : cases) EXPECT_EQ(rules.normalize(c.input), c.expected) << c.input;
}

TEST(PathRules, WindowsNormalize) {
  const PathRules rules(PathFlavor::Windows);
  // Either separator is accepted and backslashes come out; a bare drive becomes 'C:.', and a UNC
  // share root gains a trailing backslash and acts as a root that '..' cannot climb above.
  const Case cases[] = {
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"C:/a/./b/", "C:\\a\\b\\"},
      {"C:", "C:."},
      {"C:..\\a", "C:..\\a"},
      {"\\\\server\\share", "\\\\server\\share\\"},
      {"\\\\server\\share\\x\\..\\y", "\\\\server\\share\\y"},
      {"/a/b", "\\a\\b"},
      {"a/b\\..\\c", "a\\c"},
  };
  for (const Case& c : cases) EXPECT_EQ(rules.normalize(c.input), c.expected) << c.input;
}

TEST(PathRules, JoinAndResolve) {
  const PathRules posix(PathFlavor::Posix);
  // Empty segments are skipped and the joined result is normalized, so '/a' + 'b/' + '../c' gives
  // '/a/c'.
  EXPECT_EQ(posix.join({"/a", "", "b/", "../c"}), "/a/c");
  EXPECT_EQ(posix.join({}), ".");
  // resolve restarts at the last absolute segment, '/a/b', drops the trailing slash, and uses the
  // working directory only when no segment is absolute.
  EXPECT_EQ(posix.resolve({"/x", "y", "/a/b", "../c/"}, "/cwd"), "/a/c");
  EXPECT_EQ(posix.resolve({"y"}, "/cwd/z"), "/cwd/z/y");
  EXPECT_EQ(posix.resolve({}, "/cwd"), "/cwd");

  const PathRules windows(PathFlavor::Windows);
  EXPECT_EQ(windows.join({"C:\\a", "b", "..\\c"}), "C:\\a\\c");
  // A rooted segment with no drive, '\y', takes the drive that came before it: D: from 'D:\x'
  // here, C: from the working directory below.
  EXPECT_EQ(windows.resolve({"D:\\x", "\\y"}, "C:\\cwd"), "D:\\y");
  EXPECT_EQ(windows.resolve({"y"}, "C:\\cwd"), "C:\\cwd\\y");
  EXPECT_EQ(windows.resolve({"\\y"}, "C:\\cwd"), "C:\\y");
}

TEST(PathRules, Components) {
  const PathRules posix(PathFlavor::Posix);
  const PathRules windows(PathFlavor::Windows);
  // Holds a reference to one of the two rules objects above, which outlive the array.
  struct Parts {
    const PathRules& rules;
    const char* path;
    const char* dirname;
    const char* basename;
    const char* extname;
    bool absolute;
  };
  // A trailing slash is ignored by dirname and basename, a leading-dot name has no extension, a
  // trailing dot is the extension '.', and 'C:a.js' is not absolute.
  const Parts cases[] = {
      {posix, "/a/b.txt", "/a", "b.txt", ".txt", true},
      {posix, "/a/b/", "/a", "b", "", true},
      {posix, "/a", "/", "a", "", true},
      {posix, "a", ".", "a", "", false},
      {posix, ".bashrc", ".", ".bashrc", "", false},
      {posix, "x/a.b.", "x", "a.b.", ".", false},
      {posix, "/", "/", "", "", true},
      {windows, "C:\\a\\b.txt", "C:\\a", "b.txt", ".txt", true},
      {windows, "C:\\a", "C:\\", "a", "", true},
      {windows, "C:a.js", "C:", "a.js", ".js", false},
      {windows, "\\\\srv\\share\\f.md", "\\\\srv\\share\\", "f.md", ".md", true},
      {windows, "a/b\\c", "a/b", "c", "", false},
  };
  for (const Parts& c : cases) {
    EXPECT_EQ(c.rules.dirname(c.path), c.dirname) << c.path;
    EXPECT_EQ(c.rules.basename(c.path), c.basename) << c.path;
    EXPECT_EQ(c.rules.extname(c.path), c.extname) << c.path;
    EXPECT_EQ(c.rules.is_absolute(c.path), c.absolute) << c.path;
  }
  EXPECT_EQ(posix.basename("/a/b.txt", ".txt"), "b");
  EXPECT_EQ(posix.basename("/a/.txt", ".txt"), ".txt");
}

}  // namespace
}  // namespace zentario::shell
