// UrlPattern beyond the web-platform-tests data: regular-expression syntax
// held to JavaScript's, group results, bytes that are not UTF-8.
#include <gtest/gtest.h>

#include "url/url_pattern.h"

namespace zentario::url {
namespace {

// Builds a dictionary that sets only pathname and leaves every other member unset. It serves both
// as a pattern to compile and as a match input.
UrlPatternInit with_pathname(const std::string& pathname) {
  UrlPatternInit init;
  init.pathname = pathname;
  return init;
}

Expected<UrlPattern> pathname_pattern(const std::string& pathname) {
  return UrlPattern::compile(with_pathname(pathname));
}

TEST(UrlPatternRegexp, JavaScriptSyntaxIsAccepted) {
  const struct {
    const char* pathname;
    const char* matching_path;
  } cases[] = {
      {"/(\\d{2,3})", "/123"}, {"/((?:ab|cd)+)", "/abcd"}, {"/(y(?<=y))", "/y"},
      {"/(a(?!b).)", "/ac"},   {"/((?<tag>v)1)", "/v1"},   {"/(\\u0041)", "/A"},
      {"/(\\u{41})", "/A"},    {"/(\\x41)", "/A"},         {"/([^/]+?)", "/seg"},
      {"/([\\]x])", "/x"},     {"/(\\p{Lu}+)", "/ABC"},    {"/(a\\/b)", "/a/b"},
      {"/([\\-a])", "/-"},
  };
  // ASSERT ends the whole test at the first case that fails to compile or errors while matching. A
  // plain non-match is reported and the loop goes on.
  for (const auto& c : cases) {
    auto pattern = pathname_pattern(c.pathname);
    ASSERT_TRUE(pattern) << c.pathname << ": " << pattern.error();
    const auto matched = pattern->test(with_pathname(c.matching_path));
    ASSERT_TRUE(matched) << matched.error();
    EXPECT_TRUE(matched.value()) << c.pathname << " against " << c.matching_path;
  }
}

// PCRE2 knows these; a browser's RegExp rejects them, and so does this.
TEST(UrlPatternRegexp, PcreOnlySyntaxIsRejected) {
  const char* const cases[] = {
      "/((?R))",      "/((?1))",    "/((?>a))",      "/((?|a|b))", "/((?P<n>a))",
      "/((?#note)a)", "/((?i)a)",   "/((*ACCEPT)a)", "/(a++)",     "/(a*+)",
      "/(a{1,2}+)",   "/(\\Qa\\E)", "/(\\h)",        "/(\\R)",     "/(\\K)",
      "/(\\A)",       "/(\\z)",     "/(\\e)",        "/(\\x{41})", "/(a{)",
      "/(a})",        "/(\\01)",    "/(\\g1)",       "/(\\X)",     "/(*)",
  };
  // Each of these must fail at compile time.
  for (const char* pathname : cases) {
    EXPECT_FALSE(pathname_pattern(pathname)) << pathname;
  }
}

TEST(UrlPattern, ExecGivesNamedAndNumberedGroups) {
  // :tenant names a hostname group, :version carries its own regular expression, and the trailing
  // * is an unnamed group.
  auto pattern = UrlPattern::compile("https://:tenant.example.com/api/:version(v\\d+)/*");
  ASSERT_TRUE(pattern) << pattern.error();
  const auto result = pattern->exec(UrlPatternInput("https://acme.example.com/api/v2/users/7"));
  ASSERT_TRUE(result) << result.error();
  ASSERT_TRUE(result.value());
  const auto& hostname = result.value()->hostname;
  ASSERT_EQ(hostname.groups.size(), 1u);
  EXPECT_EQ(hostname.groups[0].first, "tenant");
  EXPECT_EQ(hostname.groups[0].second, "acme");
  const auto& pathname = result.value()->pathname;
  EXPECT_EQ(pathname.input, "/api/v2/users/7");
  // Named groups keep their order. The unnamed wildcard is numbered from 0 within its component,
  // so "users/7" is stored under "0".
  ASSERT_EQ(pathname.groups.size(), 2u);
  EXPECT_EQ(pathname.groups[0],
            (std::pair<std::string, std::optional<std::string>>{"version", "v2"}));
  EXPECT_EQ(pathname.groups[1],
            (std::pair<std::string, std::optional<std::string>>{"0", "users/7"}));
  // The custom "(v\\d+)" is what makes the pattern report regular-expression groups.
  EXPECT_TRUE(pattern->has_regexp_groups());
}

TEST(UrlPattern, RelativeConstructorStringNeedsBase) {
  // Without a base, the relative string has no protocol, so compilation fails. With a base, the
  // hostname comes from it.
  EXPECT_FALSE(UrlPattern::compile("/api/*"));
  auto pattern = UrlPattern::compile("/api/*", "https://example.com/app/");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->hostname(), "example.com");
  EXPECT_TRUE(pattern->test(UrlPatternInput("https://example.com/api/x")).value());
  EXPECT_TRUE(pattern->test(UrlPatternInput("api/x", "https://example.com/")).value());
  EXPECT_FALSE(pattern->test(UrlPatternInput("https://example.org/api/x")).value());
  // A dictionary input takes its base inside the dictionary.
  UrlPatternInput with_base(with_pathname("/api/x"));
  // A base on a dictionary input is an error, not a false result, so ok() is checked instead of
  // value().
  with_base.base = "https://example.com/";
  EXPECT_FALSE(pattern->test(with_base).ok());
}

TEST(UrlPattern, IgnoreCaseCoversPathSearchAndHashOnly) {
  // The first member of UrlPatternOptions is the ignore-case flag, so lower-case path, search and
  // hash still match here.
  auto pattern =
      UrlPattern::compile("https://example.com/Path?Q#H", std::nullopt, UrlPatternOptions{true});
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_TRUE(pattern->test(UrlPatternInput("https://example.com/path?q#h")).value());
  auto exact = UrlPattern::compile("https://example.com/Path");
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_FALSE(exact->test(UrlPatternInput("https://example.com/path")).value());
}

// Bytes that are not UTF-8 become U+FFFD in patterns and inputs alike, so a
// pattern never holds broken UTF-8 that PCRE2 would refuse.
TEST(UrlPattern, InvalidUtf8IsReplaced) {
  auto pattern = UrlPattern::compile("https://example.com/\xFF\xC3");
  ASSERT_TRUE(pattern) << pattern.error();
  // Each of the two invalid bytes becomes one U+FFFD. Its UTF-8 form EF BF BD is percent-encoded,
  // giving %EF%BF%BD twice.
  EXPECT_EQ(pattern->pathname(), "/%EF%BF%BD%EF%BF%BD");
  // The input's different invalid bytes also become U+FFFD, so they match the pattern's two
  // replacements.
  EXPECT_TRUE(pattern->test(UrlPatternInput("https://example.com/\xFE\xC0")).value());
  UrlPatternInit input = with_pathname("/\xFF\xFF");
  input.protocol = "https";
  input.hostname = "example.com";
  EXPECT_TRUE(pattern->test(input).value());
}

}  // namespace
}  // namespace zentario::url
