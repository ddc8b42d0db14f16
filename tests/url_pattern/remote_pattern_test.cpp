// The access list's remote patterns: its defaults for what a pattern leaves
// out, compile failures as errors, and errors while testing as no match.
#include <gtest/gtest.h>

#include <string>

#include "url/remote_pattern.h"
#include "url/url.h"

namespace zentario::url {
namespace {

struct MatchCase {
  const char* pattern;
  const char* address;
  bool matches;
};

TEST(RemotePattern, DefaultsAndMatches) {
  const MatchCase cases[] = {
      // No path, "/" or an empty search/hash: any path, query and fragment.
      {"https://app.zentario.ai", "https://app.zentario.ai/", true},
      {"https://app.zentario.ai", "https://app.zentario.ai/chat/7?x=1#top", true},
      {"https://app.zentario.ai/", "https://app.zentario.ai/deep/er/path", true},
      {"https://app.zentario.ai/", "https://app.zentario.ai/?q=1#frag", true},
      {"https://app.zentario.ai/?", "https://app.zentario.ai/?q=1", true},
      {"https://app.zentario.ai/#", "https://app.zentario.ai/#anything", true},
      {"https://app.zentario.ai/*", "https://app.zentario.ai/a/b", true},
      // Only the default port: another port, scheme or host is not the page.
      {"https://app.zentario.ai/*", "https://app.zentario.ai:8443/", false},
      {"https://app.zentario.ai/*", "http://app.zentario.ai/", false},
      {"https://app.zentario.ai/*", "https://app.zentario.ai.evil.example/", false},
      {"https://app.zentario.ai/*", "https://evil.example/app.zentario.ai/", false},
      {"https://app.zentario.ai/*", "https://user@app.zentario.ai/", true},
      {"https://app.zentario.ai:443/", "https://app.zentario.ai/", true},
      // Host canonicalisation on both sides.
      {"https://APP.Zentario.AI/", "https://app.zentario.ai./", false},
      {"https://APP.Zentario.AI/", "https://app.ZENTARIO.ai/x", true},
      // A path, search or hash that is given is kept.
      {"https://app.zentario.ai/api/*", "https://app.zentario.ai/api/v1", true},
      {"https://app.zentario.ai/api/*", "https://app.zentario.ai/other", false},
      {"https://app.zentario.ai/api?x=1", "https://app.zentario.ai/api?x=1#h", true},
      {"https://app.zentario.ai/api?x=1", "https://app.zentario.ai/api?x=2", false},
      {"https://app.zentario.ai/#only", "https://app.zentario.ai/x#other", false},
      // Wildcard hosts.
      {"https://*.supabase.co", "https://abc.supabase.co/rest", true},
      {"https://*.supabase.co", "https://supabase.co/", false},
      // What is not a URL matches nothing.
      {"https://app.zentario.ai", "app.zentario.ai/", false},
      {"https://app.zentario.ai", "", false},
      {"https://app.zentario.ai", "https://app.zentario.ai:99999/", false},
  };
  for (const auto& c : cases) {
    auto pattern = compile_remote_pattern(c.pattern);
    ASSERT_TRUE(pattern) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(remote_pattern_matches(pattern.value(), c.address), c.matches)
        << c.pattern << " against " << c.address;
    if (const auto parsed = Url::parse(c.address)) {
      EXPECT_EQ(remote_pattern_matches(pattern.value(), *parsed), c.matches)
          << c.pattern << " against parsed " << c.address;
    }
  }
}

TEST(RemotePattern, ComponentsAfterDefaults) {
  auto pattern = compile_remote_pattern("https://app.zentario.ai/");
  ASSERT_TRUE(pattern) << pattern.error();
  EXPECT_EQ(pattern->protocol(), "https");
  EXPECT_EQ(pattern->hostname(), "app.zentario.ai");
  EXPECT_EQ(pattern->port(), "");
  EXPECT_EQ(pattern->pathname(), "*");
  EXPECT_EQ(pattern->search(), "*");
  EXPECT_EQ(pattern->hash(), "*");
}

TEST(RemotePattern, CompileFailuresAreErrors) {
  const char* const patterns[] = {
      "/relative/only",              // no protocol and no base URL to supply one
      "app.zentario.ai",             // no protocol either
      "https://exa mple.com/",       // space in a host
      "https://example.com:99999/",  // port out of range
      "https://example.com/(unclosed",
      "https://example.com/(?R)",    // PCRE2 recursion is not JavaScript
      "https://example.com/(a++)",   // nor a possessive quantifier
      "https://example.com/:id:id",  // duplicate group name
  };
  for (const char* text : patterns) {
    const auto pattern = compile_remote_pattern(text);
    EXPECT_FALSE(pattern) << text;
    if (!pattern) {
      EXPECT_NE(pattern.error().find(text), std::string::npos) << pattern.error();
    }
  }
}

// A pattern whose regular expression backtracks exponentially on a
// near-miss: matching stops at PCRE2's work limit, test() reports the error
// and the access list sees no match.
TEST(RemotePattern, ErrorWhileTestingIsNoMatch) {
  auto pattern = compile_remote_pattern("https://example.com/((?:a|a)+)");
  ASSERT_TRUE(pattern) << pattern.error();
  const std::string miss = "https://example.com/" + std::string(40, 'a') + "!";
  const std::string hit = "https://example.com/" + std::string(40, 'a');

  const auto tested = pattern->test(UrlPatternInput(miss));
  EXPECT_FALSE(tested.ok()) << "expected the work limit to end the match";
  EXPECT_FALSE(remote_pattern_matches(pattern.value(), miss));
  EXPECT_TRUE(remote_pattern_matches(pattern.value(), hit));
}

}  // namespace
}  // namespace zentario::url
