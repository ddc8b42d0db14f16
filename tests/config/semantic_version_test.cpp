/*
 * Checks SemanticVersion::parse against two lists: text it must accept and text it must refuse.
 * Accepted text must split into major, minor and patch numbers plus dot-separated pre-release and
 * build identifiers. It must also print back unchanged through to_string. Refused text must fail
 * with a non-empty error message.
 */
#include "config/semantic_version.h"

#include <gtest/gtest.h>

namespace zentario::config {
namespace {

// pre_release and build hold the identifiers in their written order, without the leading '-' or
// '+' and without the dots.
struct Valid {
  const char* text;
  std::uint64_t major, minor, patch;
  std::vector<std::string> pre_release;
  std::vector<std::string> build;
};

// The last case is the largest 64-bit unsigned value, which must still parse. Its successor
// appears among the refusals.
TEST(SemanticVersion, ParsesValidVersions) {
  const Valid cases[] = {
      {"1.0.1", 1, 0, 1, {}, {}},
      {"0.0.0", 0, 0, 0, {}, {}},
      {"10.20.30", 10, 20, 30, {}, {}},
      {"1.0.0-alpha", 1, 0, 0, {"alpha"}, {}},
      {"1.0.0-alpha.1", 1, 0, 0, {"alpha", "1"}, {}},
      {"1.0.0-0.3.7", 1, 0, 0, {"0", "3", "7"}, {}},
      {"1.0.0-x-y-z.--", 1, 0, 0, {"x-y-z", "--"}, {}},
      {"1.0.0-alpha0", 1, 0, 0, {"alpha0"}, {}},  // leading zero only matters for numbers
      {"1.0.0-0alpha", 1, 0, 0, {"0alpha"}, {}},
      {"1.0.0+001", 1, 0, 0, {}, {"001"}},  // build identifiers may have leading zeros
      {"1.0.0+20130313144700", 1, 0, 0, {}, {"20130313144700"}},
      {"1.0.0-beta+exp.sha.5114f85", 1, 0, 0, {"beta"}, {"exp", "sha", "5114f85"}},
      {"1.0.0+21AF26D3---117B344092BD", 1, 0, 0, {}, {"21AF26D3---117B344092BD"}},
      {"1.2.3-rc.1+build-7", 1, 2, 3, {"rc", "1"}, {"build-7"}},
      {"18446744073709551615.0.0", 18446744073709551615ull, 0, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto version = SemanticVersion::parse(c.text);
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_EQ(version->major, c.major);
    EXPECT_EQ(version->minor, c.minor);
    EXPECT_EQ(version->patch, c.patch);
    EXPECT_EQ(version->pre_release, c.pre_release);
    EXPECT_EQ(version->build, c.build);
    // The round trip means parsing keeps identifiers exactly as written, such as the leading zeros
    // of build "001".
    EXPECT_EQ(version->to_string(), c.text);
  }
}

// The refusals cover missing or extra parts, leading zeros in numbers, stray spaces or signs, and
// empty identifiers. They also cover characters outside letters, digits and '-', a second '+', and
// overflow.
TEST(SemanticVersion, RefusesMalformedVersions) {
  const char* cases[] = {
      "",
      "1",
      "1.2",
      "1.2.3.4",
      "01.0.0",
      "1.02.0",
      "1.0.00",
      "v1.0.0",
      " 1.0.0",
      "1.0.0 ",
      "1..0",
      ".1.0",
      "1.0.",
      "-1.0.0",
      "1.0.0-",
      "1.0.0+",
      "1.0.0-alpha..1",
      "1.0.0-alpha.",
      "1.0.0-01",  // numeric pre-release identifier with a leading zero
      "1.0.0-alpha_beta",
      "1.0.0+build+other",
      "1.0.0-é",
      "18446744073709551616.0.0",  // one past the largest 64-bit number
      "1.a.0",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    const auto version = SemanticVersion::parse(text);
    EXPECT_FALSE(version.ok());
    // error() is only read on a failed result, so an accepted text is reported by the line above
    // alone.
    if (!version.ok()) {
      EXPECT_FALSE(version.error().empty());
    }
  }
}

}  // namespace
}  // namespace zentario::config
